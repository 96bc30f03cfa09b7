import { lazy, Suspense, type ReactNode } from "react";

type View<P> = (props: P) => ReactNode;

/**
 * A component whose code loads when it is first drawn, so the first screen parses and runs
 * less. Nothing is drawn in its place while it loads.
 */
export function lazyView<P extends object>(load: () => Promise<View<P>>): View<P> {
  // A lazy function component takes exactly its props; React's ref-aware typing cannot see that for a generic P.
  const Chunk = lazy(() => load().then((component) => ({ default: component }))) as unknown as View<P>;
  function LazyView(props: P) {
    return (
      <Suspense fallback={null}>
        <Chunk {...props} />
      </Suspense>
    );
  }
  return LazyView;
}
