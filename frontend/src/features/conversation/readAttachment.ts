import { inspectPdf } from "../../api/conversation";
import type { OutgoingAttachment } from "../../ws/clientMessages";
import { attachmentKind, attachmentMime, attachmentName, pdfPagesVerdict, pdfSizeVerdict, type PdfVerdict } from "./attachments";

function read(file: Blob, as: "data" | "text"): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    if (as === "data") reader.readAsDataURL(file);
    else reader.readAsText(file);
  });
}

export type ReadResult = { attachment: OutgoingAttachment } | { skipped: Exclude<PdfVerdict, { ok: true }> } | null;

export interface PdfLimits {
  pdf_max_mb?: number;
  pdf_max_pages?: number;
}

/** Reads one file as the composer attaches it; null for a file it silently leaves out. */
export async function readAttachment(file: File, limits: PdfLimits): Promise<ReadResult> {
  const kind = attachmentKind({ name: file.name, type: file.type, size: file.size });
  if (!kind) return null;
  const name = attachmentName(kind, file.name);
  const mime = attachmentMime(kind, file.type);
  if (kind === "text") return { attachment: { kind, name, mime, text: await read(file, "text") } };
  if (kind === "pdf") {
    const size = pdfSizeVerdict(name, file.size, limits.pdf_max_mb);
    if (!size.ok) return { skipped: size };
    const dataUrl = await read(file, "data");
    const inspection = await inspectPdf(dataUrl).catch(() => null);
    const pages = pdfPagesVerdict(name, inspection, limits.pdf_max_pages);
    if (!pages.ok) return { skipped: pages };
    return { attachment: { kind, name, mime, data_url: dataUrl } };
  }
  return { attachment: { kind, name, mime, data_url: await read(file, "data") } };
}
