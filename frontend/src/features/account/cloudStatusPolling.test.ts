import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pollCloudStatus, STATUS_POLL_MS } from "./cloudStatusPolling";

describe("cloud status reads", () => {
  let visibility: DocumentVisibilityState = "visible";
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("reads at once, every 5 s while visible, on focus and on an account change; nothing after the end", () => {
    const read = vi.fn();
    const stop = pollCloudStatus(read);
    expect(read).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(STATUS_POLL_MS);
    expect(read).toHaveBeenCalledTimes(2);
    visibility = "hidden";
    vi.advanceTimersByTime(STATUS_POLL_MS * 3);
    expect(read).toHaveBeenCalledTimes(2);
    window.dispatchEvent(new Event("focus"));
    window.dispatchEvent(new CustomEvent("helpmate:cloud-changed"));
    expect(read).toHaveBeenCalledTimes(4);
    visibility = "visible";
    stop();
    vi.advanceTimersByTime(STATUS_POLL_MS * 2);
    window.dispatchEvent(new Event("focus"));
    expect(read).toHaveBeenCalledTimes(4);
  });
});
