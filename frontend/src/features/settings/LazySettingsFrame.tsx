import { lazyView } from "../../ui/lazyView";

// The settings, and what only they use (sealing, pairing codes), load when they first open.
export const LazySettingsFrame = lazyView(() => import("./SettingsFrame").then((module) => module.SettingsFrame));
