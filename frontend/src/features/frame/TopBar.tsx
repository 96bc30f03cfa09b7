import type { ReactNode, PointerEvent } from "react";
import { onDragSurfacePointerDown } from "../../shell/drag";
import { osMajor, platform } from "../../shell/globals";
import { isDesktopMode } from "../../shell/pageApi";
import { titlebarLayout } from "../../shell/titlebar";
import { WindowControls } from "./WindowControls";

function dragPress(event: PointerEvent<HTMLElement>) {
  onDragSurfacePointerDown({ button: event.button, target: event.target });
}

/** The page's own title bar: the two side areas and the title move the window. */
export function TopBar({ leading, title, trailing }: { leading: ReactNode; title: ReactNode; trailing?: ReactNode }) {
  const layout = titlebarLayout({ desktop: isDesktopMode(), platform: platform(), osMajor: osMajor(), search: window.location.search });
  return (
    <header className="topbar">
      {layout.simulatedButtons && (
        <div className="sim-traffic-lights" aria-hidden="true">
          <span />
          <span />
          <span />
        </div>
      )}
      <div className="topbar-side topbar-leading" onPointerDown={dragPress} data-testid="drag-leading">
        {leading}
      </div>
      <div className="topbar-title" onPointerDown={dragPress} data-testid="drag-title">
        {title}
      </div>
      <div className="topbar-side topbar-trailing" onPointerDown={dragPress} data-testid="drag-trailing">
        {trailing}
        <WindowControls />
      </div>
    </header>
  );
}
