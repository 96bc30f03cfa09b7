import { describe, expect, it } from "vitest";
import { singleFlight } from "./singleFlight";

function slowRead() {
  const pending: Array<() => void> = [];
  let started = 0;
  const read = () =>
    new Promise<void>((done) => {
      started++;
      pending.push(done);
    });
  const answer = async () => {
    pending.shift()?.();
    await new Promise((r) => setTimeout(r, 0));
  };
  return { read, answer, started: () => started, outstanding: () => pending.length };
}

describe("singleFlight", () => {
  it("skips ticks while a read runs and starts again once it answered", async () => {
    const server = slowRead();
    const tick = singleFlight(server.read);
    tick();
    tick();
    tick();
    expect([server.started(), server.outstanding()]).toEqual([1, 1]);
    await server.answer();
    tick();
    expect([server.started(), server.outstanding()]).toEqual([2, 1]);
  });

  it("a change asked for during a read runs one more read after it, never beside it", async () => {
    const server = slowRead();
    const tick = singleFlight(server.read);
    tick();
    tick.again();
    tick.again();
    expect(server.outstanding()).toBe(1);
    await server.answer();
    expect([server.started(), server.outstanding()]).toEqual([2, 1]);
    await server.answer();
    expect(server.started()).toBe(2);
  });

  it("a failed read frees the way for the next", async () => {
    let calls = 0;
    const tick = singleFlight(async () => {
      calls++;
      throw new Error("down");
    });
    tick();
    await new Promise((r) => setTimeout(r, 0));
    tick();
    expect(calls).toBe(2);
  });
});
