import type { TurnOutcome } from "./conversationState";

// How each session's last turn ended, for the usage reports; only the latest 100 sessions are kept.
export const MAX_REMEMBERED_SESSIONS = 100;
const outcomes = new Map<string, TurnOutcome>();

/** The outcome an event settles for the running turn, if it settles one. */
export function outcomeOfEvent(type: string): TurnOutcome | undefined {
  if (type === "assistant_message") return "success";
  if (type === "interrupted") return "cancelled";
  if (type === "error") return "failed";
  return undefined;
}

export function recordTurnOutcome(sessionId: string, outcome: TurnOutcome): void {
  outcomes.delete(sessionId);
  outcomes.set(sessionId, outcome);
  while (outcomes.size > MAX_REMEMBERED_SESSIONS) {
    const oldest = outcomes.keys().next().value;
    if (oldest === undefined) break;
    outcomes.delete(oldest);
  }
}

export function turnOutcome(sessionId: string): TurnOutcome | undefined {
  return outcomes.get(sessionId);
}

export function clearTurnOutcomesForTesting(): void {
  outcomes.clear();
}
