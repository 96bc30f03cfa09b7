// Markdown as sanitised HTML for the formatted-text view. Raw HTML in the source is shown as
// text, images become links to their address (nothing is fetched), and links are kept only
// for addresses the opener may open; DOMPurify then removes anything outside the list below.
import DOMPurify from "dompurify";
import { Marked, Renderer, type Tokens } from "marked";
import { openableAddress } from "./links";

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };
const escapeHtml = (value: string) => value.replace(/[&<>"']/g, (c) => ESCAPES[c] ?? c);

// Text for an accessible name: the item's first line without emphasis and code marks.
const plainLabel = (markdown: string) => markdown.split("\n")[0]!.replace(/[*_`~]/g, "").trim();

function createMarked(): Marked {
  let taskLabel = "";
  return new Marked({
    gfm: true,
    renderer: {
      html: ({ text, block }) => (block ? `<p>${escapeHtml(text)}</p>` : escapeHtml(text)),
      link(this: Renderer, { href, title, tokens }: Tokens.Link) {
        const inner = this.parser.parseInline(tokens);
        const address = openableAddress(href);
        if (!address) return inner;
        return `<a href="${escapeHtml(address)}"${title ? ` title="${escapeHtml(title)}"` : ""}>${inner}</a>`;
      },
      image({ href, text }: Tokens.Image) {
        const address = openableAddress(href);
        const label = escapeHtml(text || href);
        return address ? `<a href="${escapeHtml(address)}" class="md-image">${label}</a>` : label;
      },
      table(this: Renderer, token: Tokens.Table) {
        return `<div class="md-scroll" tabindex="0">${Renderer.prototype.table.call(this, token)}</div>`;
      },
      code(this: Renderer, token: Tokens.Code) {
        return Renderer.prototype.code.call(this, token).replace(/^<pre>/, '<pre tabindex="0">');
      },
      listitem(this: Renderer, item: Tokens.ListItem) {
        if (!item.task) return false;
        taskLabel = plainLabel(item.text);
        return `<li class="md-task">${this.parser.parse(item.tokens)}</li>\n`;
      },
      checkbox: ({ checked }) => `<input type="checkbox" disabled${checked ? " checked" : ""} aria-label="${escapeHtml(taskLabel)}"> `,
    },
  });
}

const PROSE = new Set(["P", "LI", "H1", "H2", "H3", "H4", "H5", "H6", "BLOCKQUOTE", "TH", "TD", "UL", "OL", "TABLE"]);
const CODE = new Set(["PRE", "CODE"]);

function createPurifier() {
  const purifier = DOMPurify();
  // Prose takes its direction from its own text; code always reads left to right.
  purifier.addHook("afterSanitizeAttributes", (node) => {
    if (PROSE.has(node.nodeName)) node.setAttribute("dir", "auto");
    else if (CODE.has(node.nodeName)) node.setAttribute("dir", "ltr");
  });
  return purifier;
}

const ALLOWED = {
  ALLOWED_TAGS: [
    "p", "br", "hr", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "ul", "ol", "li", "pre", "code",
    "em", "strong", "del", "a", "table", "thead", "tbody", "tr", "th", "td", "input", "div",
  ],
  ALLOWED_ATTR: ["href", "title", "class", "start", "align", "type", "checked", "disabled", "aria-label", "tabindex"],
  // Checked against every attribute value: a scheme other than these is refused.
  ALLOWED_URI_REGEXP: /^(?:(?:https?|mailto):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i,
};

let marked: Marked | undefined;
let purifier: ReturnType<typeof DOMPurify> | undefined;

/** One block (or a whole text) of Markdown as HTML that is safe to insert. */
export function renderMarkdown(source: string): string {
  marked ??= createMarked();
  purifier ??= createPurifier();
  const html = marked.parse(source, { async: false });
  return purifier.sanitize(html, ALLOWED);
}
