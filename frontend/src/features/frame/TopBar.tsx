import type { ReactNode, PointerEvent } from "react";
import { onDragSurfacePointerDown } from "../../shell/drag";
import { WindowControls } from "./WindowControls";

function dragPress(event: PointerEvent<HTMLElement>) {
  onDragSurfacePointerDown({ button: event.button, target: event.target });
}

/** The page's own title bar: the two side areas and the title move the window. */
export function TopBar({ leading, title, trailing }: { leading: ReactNode; title: ReactNode; trailing?: ReactNode }) {
  return (
    <header className="topbar">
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
