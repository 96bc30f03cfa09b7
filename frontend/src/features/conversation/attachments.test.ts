import { describe, expect, it } from "vitest";
import type { OutgoingAttachment } from "../../ws/clientMessages";
import { attachmentKind, canAdd, MAX_FILE_BYTES, pdfPagesVerdict, pdfSizeVerdict } from "./attachments";

describe("which files the composer takes", () => {
  it.each([
    ["photo.jpg", "image/jpeg", 100, "image"],
    ["report.PDF", "", 100, "pdf"],
    ["scan", "application/pdf", 100, "pdf"],
    ["notes.md", "", 100, "text"],
    ["data.bin", "text/x-custom", 100, "text"],
    ["main.tsx", "", 100, "text"],
    ["archive.zip", "application/zip", 100, null],
    ["big.txt", "text/plain", MAX_FILE_BYTES + 1, null],
    ["edge.txt", "text/plain", MAX_FILE_BYTES, "text"],
  ])("%s (%s, %d bytes)", (name, type, size, kind) => {
    expect(attachmentKind({ name, type, size })).toBe(kind);
  });
});

describe("attachment list", () => {
  const file = (name: string, text: string): OutgoingAttachment => ({ kind: "text", name, mime: "text/plain", text });
  it("skips a same-kind, same-name, same-length copy and stops at eight", () => {
    expect(canAdd([file("a.txt", "abc")], file("a.txt", "xyz"))).toBe(false);
    expect(canAdd([file("a.txt", "abc")], file("a.txt", "abcd"))).toBe(true);
    const eight = Array.from({ length: 8 }, (_, i) => file(`${i}.txt`, "x"));
    expect(canAdd(eight, file("9.txt", "x"))).toBe(false);
  });
});

describe("PDF limits", () => {
  it("skips PDFs over the size limit with their size in MB", () => {
    expect(pdfSizeVerdict("a.pdf", 11 * 1_048_576, undefined)).toEqual({ ok: false, key: "composer.pdfTooLarge", values: { name: "a.pdf", mb: "11.0", limit: 10 } });
    expect(pdfSizeVerdict("a.pdf", 2 * 1_048_576, 2)).toEqual({ ok: true });
  });

  it.each([
    ["a failed request lets it through", null, { ok: true }],
    ["too many pages", { ok: true, pages: 21 }, { ok: false, key: "composer.pdfTooManyPages", values: { name: "a.pdf", pages: 21, limit: 20 } }],
    ["unreadable with an error", { ok: false, error: "encrypted" }, { ok: false, key: "composer.pdfSkipped", values: { name: "a.pdf", error: "encrypted" } }],
    ["unreadable without one", { ok: false }, { ok: false, key: "composer.pdfUnreadable", values: { name: "a.pdf" } }],
    ["within the limit", { ok: true, pages: 20 }, { ok: true }],
  ])("%s", (_what, inspection, verdict) => {
    expect(pdfPagesVerdict("a.pdf", inspection, undefined)).toEqual(verdict);
  });
});
