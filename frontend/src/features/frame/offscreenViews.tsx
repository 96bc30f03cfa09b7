import { lazyView } from "../../ui/lazyView";

// Views and dialogs the first screen does not show.
export const InboxView = lazyView(() => import("../inbox/InboxView").then((module) => module.InboxView));
export const ToolsView = lazyView(() => import("../tools/ToolsView").then((module) => module.ToolsView));
export const AutomationsView = lazyView(() => import("../automations/AutomationsView").then((module) => module.AutomationsView));
export const OnboardingDialog = lazyView(() => import("../onboarding/OnboardingDialog").then((module) => module.OnboardingDialog));
export const WorkspaceChooser = lazyView(() => import("../workspaces/WorkspaceChooser").then((module) => module.WorkspaceChooser));
