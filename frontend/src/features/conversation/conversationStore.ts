import { useLayoutEffect, useState, useSyncExternalStore } from "react";
import { conversationReducer, initialConversation, type ConversationAction, type ConversationState } from "./conversationState";

/**
 * The conversation without the text that streams in. A reply arriving in thousands of pieces
 * changes only the streamed text, so the view around it draws once a reply, not once a frame;
 * only the streaming row follows the text.
 */
export type ConversationOutline = Omit<ConversationState, "streamText" | "streamReasoning"> & {
  /** Text or reasoning is streaming in. */
  streaming: boolean;
};

export interface StreamedText {
  text: string;
  reasoning: string;
}

/** Where the streaming row reads the text as it grows. */
export interface StreamSource {
  subscribe: (listener: () => void) => () => void;
  streamed: () => StreamedText;
}

export interface ConversationStore extends StreamSource {
  dispatch: (action: ConversationAction) => void;
  outline: () => ConversationOutline;
}

function outlineOf(state: ConversationState): ConversationOutline {
  const { streamText, streamReasoning, ...rest } = state;
  return { ...rest, streaming: streamText !== "" || streamReasoning !== "" };
}

function sameOutline(a: ConversationOutline, b: ConversationOutline): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]) as Set<keyof ConversationOutline>;
  return [...keys].every((key) => a[key] === b[key]);
}

/** The conversation reducer's state, held outside React so that views can follow parts of it. */
export function createConversationStore(): ConversationStore {
  let state = initialConversation();
  let outline = outlineOf(state);
  let streamed: StreamedText = { text: "", reasoning: "" };
  const listeners = new Set<() => void>();
  return {
    dispatch(action) {
      const next = conversationReducer(state, action);
      if (next === state) return;
      state = next;
      const nextOutline = outlineOf(next);
      if (!sameOutline(outline, nextOutline)) outline = nextOutline;
      if (next.streamText !== streamed.text || next.streamReasoning !== streamed.reasoning) {
        streamed = { text: next.streamText, reasoning: next.streamReasoning };
      }
      listeners.forEach((listener) => listener());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    outline: () => outline,
    streamed: () => streamed,
  };
}

/**
 * The outline as React state, followed from before the first paint: what the view's own
 * layout effects dispatch on mount shows in that same paint, as with a reducer of its own.
 */
export function useOutline(store: ConversationStore): ConversationOutline {
  const [outline, setOutline] = useState(store.outline);
  useLayoutEffect(() => {
    const follow = () => setOutline(store.outline());
    follow();
    return store.subscribe(follow);
  }, [store]);
  return outline;
}

export const useStreamedText = (source: StreamSource): StreamedText => useSyncExternalStore(source.subscribe, source.streamed);
