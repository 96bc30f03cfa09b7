import { act, StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { mount } from "../../test/mount";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const STATUS = {
  recording: false,
  model_installed: true,
  model_verified: false,
  test_passed: false,
  download_in_progress: false,
  model_name: "Whisper Base English (local)",
  model_bytes: 147964211,
  supported: true,
  device_summary: "Debian GNU/Linux 12 (bookworm) · x86_64",
  compatibility_reason: null,
};

/** A shell whose event subscriptions answer only when `subscribe` is called. */
function fakeShell(status: Record<string, unknown>) {
  const listeners = new Set<unknown>();
  const pending: (() => void)[] = [];
  const calls: string[] = [];
  window.__BRIMLY__ = {
    core: {
      invoke: async (cmd: string) => {
        calls.push(cmd);
        return status;
      },
    },
    event: {
      listen: (_name, handler) =>
        new Promise((resolve) =>
          pending.push(() => {
            listeners.add(handler);
            resolve(() => listeners.delete(handler));
          }),
        ),
    },
  };
  return { listeners, calls, subscribe: () => pending.splice(0).forEach((answer) => answer()) };
}

// Desktop mode is fixed when the page's modules load, so the section is loaded after the shell.
async function mountVoiceSection() {
  vi.resetModules();
  const { VoiceSection } = await import("./VoiceSection");
  return mount(
    <StrictMode>
      <VoiceSection />
    </StrictMode>,
  );
}

const downloadButton = (host: HTMLElement) => [...host.querySelectorAll("button")].find((b) => b.textContent === "voice.download");

afterEach(() => {
  delete window.__BRIMLY__;
});

describe("voice settings", () => {
  it("removes every progress subscription on close, even one made after the effect ran again", async () => {
    const shell = fakeShell(STATUS);
    const view = await mountVoiceSection();
    await act(async () => shell.subscribe());
    expect(shell.listeners.size).toBe(1);
    await view.unmount();
    expect(shell.listeners.size).toBe(0);
  });

  it.each([
    ["after a failed verification stays enabled", STATUS, false],
    ["on a device that is not supported is disabled", { ...STATUS, model_installed: false, supported: false }, true],
  ])("Download %s", async (_, status, disabled) => {
    const shell = fakeShell(status);
    const view = await mountVoiceSection();
    await act(async () => shell.subscribe());
    expect(downloadButton(view.host)?.disabled).toBe(disabled);
    await view.unmount();
  });
});
