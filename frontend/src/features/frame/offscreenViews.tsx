import { lazy, Suspense, type ComponentProps } from "react";
import type { AutomationsView as AutomationsViewShape } from "../automations/AutomationsView";
import type { InboxView as InboxViewShape } from "../inbox/InboxView";
import type { OnboardingDialog as OnboardingDialogShape } from "../onboarding/OnboardingDialog";
import type { ToolsView as ToolsViewShape } from "../tools/ToolsView";
import type { WorkspaceChooser as WorkspaceChooserShape } from "../workspaces/WorkspaceChooser";

// Views and dialogs the first screen does not show load when they first open, so the first
// screen parses and runs less. Nothing is drawn in their place while they load.
const InboxChunk = lazy(() => import("../inbox/InboxView").then((module) => ({ default: module.InboxView })));
const ToolsChunk = lazy(() => import("../tools/ToolsView").then((module) => ({ default: module.ToolsView })));
const AutomationsChunk = lazy(() => import("../automations/AutomationsView").then((module) => ({ default: module.AutomationsView })));
const OnboardingChunk = lazy(() => import("../onboarding/OnboardingDialog").then((module) => ({ default: module.OnboardingDialog })));
const ChooserChunk = lazy(() => import("../workspaces/WorkspaceChooser").then((module) => ({ default: module.WorkspaceChooser })));

export function InboxView(props: ComponentProps<typeof InboxViewShape>) {
  return (
    <Suspense fallback={null}>
      <InboxChunk {...props} />
    </Suspense>
  );
}

export function ToolsView(props: ComponentProps<typeof ToolsViewShape>) {
  return (
    <Suspense fallback={null}>
      <ToolsChunk {...props} />
    </Suspense>
  );
}

export function AutomationsView(props: ComponentProps<typeof AutomationsViewShape>) {
  return (
    <Suspense fallback={null}>
      <AutomationsChunk {...props} />
    </Suspense>
  );
}

export function OnboardingDialog(props: ComponentProps<typeof OnboardingDialogShape>) {
  return (
    <Suspense fallback={null}>
      <OnboardingChunk {...props} />
    </Suspense>
  );
}

export function WorkspaceChooser(props: ComponentProps<typeof WorkspaceChooserShape>) {
  return (
    <Suspense fallback={null}>
      <ChooserChunk {...props} />
    </Suspense>
  );
}
