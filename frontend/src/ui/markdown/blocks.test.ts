import { describe, expect, it } from "vitest";
import { growBlocks, splitBlocks } from "./blocks";

describe("splitBlocks", () => {
  const cases: { name: string; text: string; blocks: string[] }[] = [
    { name: "paragraphs", text: "one\n\ntwo", blocks: ["one\n", "two"] },
    { name: "a blank line inside a fence", text: "```\na\n\nb\n```\n\nafter", blocks: ["```\na\n\nb\n```\n", "after"] },
    { name: "a longer closing fence", text: "````md\n```\n\nx\n````\n\ny", blocks: ["````md\n```\n\nx\n````\n", "y"] },
    { name: "a tilde fence is not closed by backticks", text: "~~~\n```\n\nz\n~~~", blocks: ["~~~\n```\n\nz\n~~~"] },
    { name: "a loose list stays one block", text: "1. a\n\n2. b\n\n   more of b", blocks: ["1. a\n\n2. b\n\n   more of b"] },
    { name: "a quote continues", text: "> a\n\n> b\n\nc", blocks: ["> a\n\n> b\n", "c"] },
    { name: "a table after prose", text: "text\n\n| a | b |\n|---|---|\n| 1 | 2 |", blocks: ["text\n", "| a | b |\n|---|---|\n| 1 | 2 |"] },
    { name: "an unfinished fence holds everything after it", text: "```js\nlet a;\n\nlet b;", blocks: ["```js\nlet a;\n\nlet b;"] },
  ];
  it.each(cases)("$name", ({ text, blocks }) => {
    expect(splitBlocks(text)).toEqual(blocks);
    expect(splitBlocks(text).join("\n")).toBe(text);
  });
});

describe("growBlocks", () => {
  const reply = "# Title\n\nSome *prose*.\n\n```ts\nconst a = 1;\n\nconst b = 2;\n```\n\n- item\n- item\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nThe end.";

  it("gives the same blocks as a fresh split however the text grows", () => {
    for (const step of [1, 3, 7]) {
      let cache = undefined;
      for (let at = step; at < reply.length + step; at += step) {
        const text = reply.slice(0, at);
        cache = growBlocks(text, cache);
        expect(cache.blocks).toEqual(splitBlocks(text));
      }
    }
  });

  it("keeps the finished blocks themselves, so their views stay memoised", () => {
    const first = growBlocks("one\n\ntwo", undefined);
    const grown = growBlocks("one\n\ntwo three", first);
    expect(grown.blocks[0]).toBe(first.blocks[0]);
    expect(growBlocks("one\n\ntwo three", grown)).toBe(grown);
  });

  it("splits afresh when the text was replaced", () => {
    const first = growBlocks("one\n\ntwo", undefined);
    expect(growBlocks("other", first).blocks).toEqual(["other"]);
  });
});
