import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";

/** A list read from the machine: "Loading…" until it comes (nothing if reading failed), its empty text, or its items. */
export function LoadedList<T>({
  items,
  failed,
  none,
  children: renderItem,
}: {
  /** Null until the list has been read. */
  items: T[] | null | undefined;
  failed: boolean;
  none: string;
  /** Renders one item, with its key. */
  children: (item: T) => ReactNode;
}) {
  const { t } = useTranslation();
  if (!items) return failed ? null : <p className="muted">{t("forms.loading")}</p>;
  if (items.length === 0) return <p className="muted">{none}</p>;
  return <ul className="plain-list">{items.map(renderItem)}</ul>;
}
