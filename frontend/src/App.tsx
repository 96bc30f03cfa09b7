import { useSyncExternalStore } from "react";
import { refusedThisPageLoad, subscribeToRefusal } from "./api/refusals";
import type { Route } from "./routes/hash";
import { osMajor, platform } from "./shell/globals";
import { isDesktopMode } from "./shell/pageApi";
import { titlebarLayout } from "./shell/titlebar";
import { Workspace } from "./features/frame/Workspace";
import { BootSplash } from "./features/splash/BootSplash";
import { ReconnectSplash } from "./features/splash/ReconnectSplash";
import type { StartResult } from "./features/startup/startSequence";
import { useStartup } from "./features/startup/useStartup";

function rootClassName(): string {
  const layout = titlebarLayout({
    desktop: isDesktopMode(),
    platform: platform(),
    osMajor: osMajor(),
    search: window.location.search,
  });
  const classes = ["app-root"];
  if (layout.overlay) classes.push("overlay-titlebar");
  if (layout.macos26) classes.push("macos-26");
  return classes.join(" ");
}

export interface AppProps {
  /** The route the page was opened with. */
  route: Route;
  /** The start sequence, which the entry begins with the draw. */
  starting: Promise<StartResult>;
}

export function App({ route, starting }: AppProps) {
  const start = useStartup(starting);
  // Read from a record kept since the bundle loaded: the start may be refused before this mounts.
  const unauthorized = useSyncExternalStore(subscribeToRefusal, refusedThisPageLoad);

  return (
    <div className={rootClassName()}>
      {unauthorized ? <ReconnectSplash /> : start ? <Workspace start={start} route={route} /> : <BootSplash />}
    </div>
  );
}
