import { describe, expect, it } from "vitest";
import type { ServerEvent } from "../../ws/frames";
import { createConversationStore } from "./conversationStore";

const event = (type: string, data: Record<string, unknown> = {}) => ({ type: "event", event: { type, data } as ServerEvent }) as const;

describe("conversation store", () => {
  it("keeps the outline while only the streamed text grows, and tells every listener", () => {
    const store = createConversationStore();
    let heard = 0;
    store.subscribe(() => heard++);
    store.dispatch(event("turn_start"));
    store.dispatch(event("assistant_delta", { text: "Hel" }));
    const outline = store.outline();
    expect(outline.streaming).toBe(true);
    expect(outline).not.toHaveProperty("streamText");
    store.dispatch(event("assistant_delta", { text: "lo" }));
    store.dispatch(event("reasoning_delta", { text: "why" }));
    expect(store.outline()).toBe(outline);
    expect(store.streamed()).toEqual({ text: "Hello", reasoning: "why" });
    expect(heard).toBe(4);
  });

  it("gives a new outline when the reply is done, and streamed text that stays the same keeps its snapshot", () => {
    const store = createConversationStore();
    store.dispatch(event("turn_start"));
    store.dispatch(event("assistant_delta", { text: "Done." }));
    const streaming = store.outline();
    const streamed = store.streamed();
    store.dispatch({ type: "connection", connected: true });
    expect(store.streamed()).toBe(streamed);
    expect(store.outline()).not.toBe(streaming);
    store.dispatch(event("assistant_message", { text: "Done." }));
    const done = store.outline();
    expect(done.streaming).toBe(false);
    expect(done.entries.at(-1)).toMatchObject({ kind: "assistant", text: "Done." });
    expect(store.streamed()).toEqual({ text: "", reasoning: "" });
  });

  it("does not wake listeners for an action that changes nothing", () => {
    const store = createConversationStore();
    store.dispatch({ type: "history", messages: [] });
    let heard = 0;
    store.subscribe(() => heard++);
    store.dispatch({ type: "history", messages: [] });
    expect(heard).toBe(0);
  });
});
