// Splits Markdown into top-level blocks so that a growing reply re-parses only its last block.
// A block ends at a blank line outside a fence when the next line starts a block of its own:
// indented lines, list items and quotes may still belong to the block before, so they never
// start one.

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const MAY_CONTINUE = /^(?:[ \t]|[-*+][ \t]|\d{1,9}[.)][ \t]|>)/;

/** The text cut into blocks; joining them with "\n" gives the text back. */
export function splitBlocks(text: string): string[] {
  const blocks: string[] = [];
  let current: string[] = [];
  let fence: string | null = null;
  let afterBlank = false;
  for (const line of text.split("\n")) {
    const fenceMark = FENCE.exec(line)?.[1];
    if (fence !== null) {
      current.push(line);
      if (fenceMark && fenceMark[0] === fence[0] && fenceMark.length >= fence.length && line.trim() === fenceMark) fence = null;
      continue;
    }
    if (line.trim() === "") {
      current.push(line);
      afterBlank = true;
      continue;
    }
    if (afterBlank && !MAY_CONTINUE.test(line)) {
      blocks.push(current.join("\n"));
      current = [];
    }
    afterBlank = false;
    if (fenceMark) fence = fenceMark;
    current.push(line);
  }
  blocks.push(current.join("\n"));
  return blocks;
}

export interface SplitCache {
  text: string;
  blocks: string[];
}

/**
 * The blocks of `text`, reusing an earlier split when the text only grew. A split is final once
 * the first line of the block after it is complete (a partial "1" may still become "1. "), so
 * only the blocks from the last unsettled split on are split again.
 */
export function growBlocks(text: string, before: SplitCache | undefined): SplitCache {
  if (!before || !text.startsWith(before.text)) return { text, blocks: splitBlocks(text) };
  if (text.length === before.text.length) return before;
  const last = before.blocks.at(-1) ?? "";
  const kept = before.blocks.slice(0, last.includes("\n") ? -1 : -2);
  const tail = text.slice(kept.reduce((at, block) => at + block.length + 1, 0));
  return { text, blocks: [...kept, ...splitBlocks(tail)] };
}
