import type { AttachmentKind, OutgoingAttachment } from "../../ws/clientMessages";

export const MAX_ATTACHMENTS = 8;
export const MAX_FILE_BYTES = 10_485_760;
export const DEFAULT_PDF_MAX_MB = 10;
export const DEFAULT_PDF_MAX_PAGES = 20;
const MB = 1_048_576;

const TEXT_EXTENSIONS = new Set(
  "txt md markdown csv tsv json yaml yml log ini toml py js ts tsx jsx rs go java c h cpp sh html htm css sql xml".split(" "),
);

export interface FileFacts {
  name: string;
  type: string;
  size: number;
}

function extension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

/** The kind the composer takes a file as, or null when it leaves the file out. */
export function attachmentKind(file: FileFacts): AttachmentKind | null {
  if (file.size > MAX_FILE_BYTES) return null;
  if (file.type.startsWith("image/")) return "image";
  if (file.type === "application/pdf" || extension(file.name) === "pdf") return "pdf";
  if (file.type.startsWith("text/") || TEXT_EXTENSIONS.has(extension(file.name))) return "text";
  return null;
}

const DEFAULT_NAMES: Record<AttachmentKind, string> = { image: "image", pdf: "file.pdf", text: "file.txt" };

export function attachmentName(kind: AttachmentKind, name: string): string {
  return name || DEFAULT_NAMES[kind];
}

export function attachmentMime(kind: AttachmentKind, type: string): string {
  if (kind === "pdf") return "application/pdf";
  return type || (kind === "text" ? "text/plain" : "image/png");
}

const contentLength = (a: OutgoingAttachment) => (a.data_url ?? a.text ?? "").length;

/** Whether one more attachment fits: at most eight, and no second copy of the same file. */
export function canAdd(current: readonly OutgoingAttachment[], next: OutgoingAttachment): boolean {
  if (current.length >= MAX_ATTACHMENTS) return false;
  return !current.some((a) => a.kind === next.kind && a.name === next.name && contentLength(a) === contentLength(next));
}

export type PdfVerdict = { ok: true } | { ok: false; key: string; values: Record<string, string | number> };

export function pdfSizeVerdict(name: string, size: number, maxMb: number | undefined): PdfVerdict {
  const limit = maxMb ?? DEFAULT_PDF_MAX_MB;
  if (size <= limit * MB) return { ok: true };
  return { ok: false, key: "composer.pdfTooLarge", values: { name, mb: (size / MB).toFixed(1), limit } };
}

export function pdfPagesVerdict(
  name: string,
  inspection: { ok: boolean; pages?: number; error?: string } | null,
  maxPages: number | undefined,
): PdfVerdict {
  // A failed inspection request lets the PDF through.
  if (inspection === null) return { ok: true };
  if (!inspection.ok) {
    return inspection.error
      ? { ok: false, key: "composer.pdfSkipped", values: { name, error: inspection.error } }
      : { ok: false, key: "composer.pdfUnreadable", values: { name } };
  }
  const limit = maxPages ?? DEFAULT_PDF_MAX_PAGES;
  if (inspection.pages !== undefined && inspection.pages > limit) {
    return { ok: false, key: "composer.pdfTooManyPages", values: { name, pages: inspection.pages, limit } };
  }
  return { ok: true };
}
