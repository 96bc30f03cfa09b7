import { useCallback, useState, type RefObject } from "react";
import { readFlag, STORAGE_KEYS, writeFlag } from "../../shell/storage";
import { useEscapeKey } from "../../ui/useEscapeKey";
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
 * narrow. Opening or closing them while narrow does not change the stored choice; Escape closes
 * them while they lie over the conversation, with the focus back on their `toggle`.
 */
export function useRailVisibility(anchor: RefObject<HTMLElement | null>, toggle: RefObject<HTMLElement | null>): RailVisibility {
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
  const overlay = narrow && shown;
  useEscapeKey(overlay, () => {
    setShown(false);
    toggle.current?.focus();
  });
  return { shown, overlay, setShown, show };
}
