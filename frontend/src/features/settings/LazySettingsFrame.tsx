import { lazy, Suspense } from "react";
import type { SettingsFrameProps } from "./SettingsFrame";

// The settings, and what only they use (sealing, pairing codes), load when they first open,
// so the first screen parses and runs less.
const SettingsFrameChunk = lazy(() => import("./SettingsFrame").then((module) => ({ default: module.SettingsFrame })));

export function LazySettingsFrame(props: SettingsFrameProps) {
  return (
    <Suspense fallback={null}>
      <SettingsFrameChunk {...props} />
    </Suspense>
  );
}
