import { act, type ReactElement } from "react";
import { createRoot } from "react-dom/client";

export interface Mounted {
  host: HTMLElement;
  unmount: () => Promise<void>;
}

/** Renders the element into a fresh element of the document; `unmount` takes both away again. */
export async function mount(element: ReactElement): Promise<Mounted> {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  await act(async () => root.render(element));
  return {
    host,
    unmount: async () => {
      await act(async () => root.unmount());
      host.remove();
    },
  };
}
