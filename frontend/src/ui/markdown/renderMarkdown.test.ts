import { describe, expect, it } from "vitest";
import { renderMarkdown } from "./renderMarkdown";

function rendered(source: string): HTMLElement {
  const root = document.createElement("div");
  root.innerHTML = renderMarkdown(source);
  return root;
}

describe("renderMarkdown", () => {
  const elements: { source: string; selector: string; text?: string }[] = [
    { source: "**bold**", selector: "strong", text: "bold" },
    { source: "*soft*", selector: "em", text: "soft" },
    { source: "~~gone~~", selector: "del", text: "gone" },
    { source: "use `npm ci`", selector: "code", text: "npm ci" },
    { source: "```ts\nlet a = 1;\n```", selector: "pre code.language-ts", text: "let a = 1;\n" },
    { source: "- one\n- two", selector: "ul > li + li", text: "two" },
    { source: "3. three\n4. four", selector: "ol[start='3'] > li", text: "three" },
    { source: "- [x] done\n- [ ] open", selector: "li.md-task input[type=checkbox][disabled][checked][aria-label='done']" },
    { source: "| a | b |\n|---|--:|\n| 1 | 2 |", selector: ".md-scroll table td[align=right]", text: "2" },
    { source: "> quoted", selector: "blockquote p", text: "quoted" },
    { source: "## Heading", selector: "h2", text: "Heading" },
    { source: "[site](https://example.com/a)", selector: "a[href='https://example.com/a']", text: "site" },
    { source: "<mailto:me@example.com>", selector: "a[href='mailto:me@example.com']" },
    { source: "see www.example.com", selector: "a[href='http://www.example.com/']" },
  ];
  it.each(elements)("renders $source as $selector", ({ source, selector, text }) => {
    const element = rendered(source).querySelector(selector);
    expect(element).not.toBeNull();
    if (text !== undefined) expect(element!.textContent).toBe(text);
  });

  const inert = ["<img src=x onerror=alert(1)>", "<script>alert(1)</script>", 'a <b onclick="x()">b</b> c', "<iframe src=https://example.com></iframe>"];
  it.each(inert)("shows raw HTML %s as text", (source) => {
    const root = rendered(source);
    expect(root.querySelector("img, script, b, iframe, [onerror], [onclick]")).toBeNull();
    expect(root.textContent).toContain(source.slice(0, 8));
  });

  it("shows an image as a link to its address and never as an image", () => {
    const root = rendered("![the chart](https://example.com/c.png) and ![](javascript:alert(1))");
    expect(root.querySelector("img")).toBeNull();
    const link = root.querySelector("a.md-image");
    expect(link?.getAttribute("href")).toBe("https://example.com/c.png");
    expect(link?.textContent).toBe("the chart");
    expect(root.querySelectorAll("a")).toHaveLength(1);
  });

  it.each(["javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "#top", "/relative", "vbscript:x"])("keeps only the text of a link to %s", (href) => {
    const root = rendered(`[label](${href})`);
    expect(root.querySelector("a")).toBeNull();
    expect(root.textContent).toContain("label");
  });

  it("gives prose its own direction and code left to right", () => {
    const root = rendered("مرحبا\n\n- item\n\n| a |\n|---|\n| b |\n\n```\ncode\n```\n\n`inline`");
    for (const tag of ["p", "li", "ul", "table", "td", "th"]) expect(root.querySelector(tag)?.getAttribute("dir"), tag).toBe("auto");
    expect(root.querySelector("pre")?.getAttribute("dir")).toBe("ltr");
    expect(root.querySelector("p code")?.getAttribute("dir")).toBe("ltr");
  });

  it("makes code and tables reachable by keyboard for scrolling", () => {
    const root = rendered("```\nx\n```\n\n| a |\n|---|\n| b |");
    expect(root.querySelector("pre")?.getAttribute("tabindex")).toBe("0");
    expect(root.querySelector(".md-scroll")?.getAttribute("tabindex")).toBe("0");
  });
});
