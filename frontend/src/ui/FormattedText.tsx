import { memo, useState, type MouseEvent } from "react";
import { openExternal } from "../shell/opener";
import { growBlocks, type SplitCache } from "./markdown/blocks";
import { openableAddress } from "./markdown/links";
import { renderMarkdown } from "./markdown/renderMarkdown";
import "./formatted.css";

// A finished block keeps its text while the reply grows, so it is parsed once.
const Block = memo(function Block({ source }: { source: string }) {
  return <div className="md-block" dangerouslySetInnerHTML={{ __html: renderMarkdown(source) }} />;
});

// Links never navigate the page: an allowed address goes to the shell's opener.
function followLink(event: MouseEvent<HTMLElement>) {
  const link = (event.target as Element).closest?.("a[href]");
  if (!link || !event.currentTarget.contains(link)) return;
  event.preventDefault();
  if (event.type !== "click") return;
  const address = openableAddress(link.getAttribute("href") ?? "");
  if (address) void openExternal(address);
}

// The split of the text before is kept, so a text that grew is split again only from its last block.
function useGrowingBlocks(text: string): string[] {
  const [split, setSplit] = useState<SplitCache>(() => growBlocks(text, undefined));
  if (split.text === text) return split.blocks;
  const next = growBlocks(text, split);
  setSplit(next);
  return next.blocks;
}

export interface FormattedTextProps {
  /** Markdown written by an agent. */
  text: string;
  className?: string;
  testId?: string;
}

/** Text an agent wrote, shown as formatted Markdown; a growing text re-parses only its last block. */
export function FormattedText({ text, className, testId }: FormattedTextProps) {
  const blocks = useGrowingBlocks(text);
  return (
    <div className={className ? `formatted ${className}` : "formatted"} data-testid={testId} onClick={followLink} onAuxClick={followLink}>
      {blocks.map((block, index) => (
        <Block key={index} source={block} />
      ))}
    </div>
  );
}
