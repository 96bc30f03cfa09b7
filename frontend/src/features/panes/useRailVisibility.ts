import { useCallback, useState, type RefObject } from "react";
import { readFlag, STORAGE_KEYS, writeFlag } from "../../shell/storage";
import { useParentWidthBelow } from "../../ui/useWidthBelow";

// Below this width of the view, the rail beside it would leave the conversation too narrow to read.
export const RAIL_FOLD_WIDTH = 880;

export interface RailVisibility {
  shown: boolean;
  /** Shown while the view is too narrow for it: the rail lies over the conversation instead of beside it. */
  overlay: boolean;
  setShown: (shown: boolean) => void;
  show: () => void;
}

/**
 * The session panes' visibility: the user's stored choice, folded away while the view is
 * narrow. Opening or closing them while narrow does not change the stored choice.
 */
export function useRailVisibility(anchor: RefObject<HTMLElement | null>): RailVisibility {
  const [hidden, setHidden] = useState(() => readFlag(STORAGE_KEYS.railHidden, false));
  const narrow = useParentWidthBelow(anchor, RAIL_FOLD_WIDTH);
  const [openWhileNarrow, setOpenWhileNarrow] = useState(false);
  const shown = !hidden && (!narrow || openWhileNarrow);

  const remember = (nextHidden: boolean) => {
    setHidden(nextHidden);
    writeFlag(STORAGE_KEYS.railHidden, nextHidden);
  };
  const setShown = useCallback(
    (show: boolean) => {
      if (!narrow) return remember(!show);
      setOpenWhileNarrow(show);
      if (show) remember(false);
    },
    [narrow],
  );
  const show = useCallback(() => setShown(true), [setShown]);
  return { shown, overlay: narrow && shown, setShown, show };
}
