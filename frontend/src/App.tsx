import { useState } from "react";
import { parseHash } from "./routes/hash";
import { useWindowEvent, WINDOW_EVENTS } from "./shell/events";
import { osMajor, platform } from "./shell/globals";
import { isDesktopMode } from "./shell/pageApi";
import { titlebarLayout } from "./shell/titlebar";
import { Workspace } from "./features/frame/Workspace";
import { BootSplash } from "./features/splash/BootSplash";
import { ReconnectSplash } from "./features/splash/ReconnectSplash";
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

export function App() {
  const [route] = useState(() => parseHash(window.location.hash));
  const [unauthorized, setUnauthorized] = useState(false);
  const start = useStartup(route);
  useWindowEvent(WINDOW_EVENTS.apiUnauthorized, () => setUnauthorized(true));

  return (
    <div className={rootClassName()}>
      {unauthorized ? <ReconnectSplash /> : start ? <Workspace start={start} route={route} /> : <BootSplash />}
    </div>
  );
}
