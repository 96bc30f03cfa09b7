import { afterEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch } from "../../test/recordFetch";
import { checkMove } from "./moveConnection";

afterEach(stopRecordingFetch);

describe("whether a connection can move to a machine", () => {
  it.each([
    ["portable with profiles", 200, { ok: true, portable: true, profiles: ["notion"], needs_delegation: true }, { movable: true, profiles: ["notion"], needsDelegation: true }],
    ["ok false renewing through the cloud", 200, { ok: false, reason: "refresh_binding" }, { movable: false, refusal: "refreshBinding" }],
    ["ok false for another reason", 200, { ok: false, reason: "not_portable" }, { movable: false, refusal: "cannotMove" }],
    ["portable without profiles", 200, { ok: true, portable: true, profiles: [] }, { movable: false, refusal: "cannotMove" }],
    ["a failure status, even with a reason", 500, { reason: "refresh_binding" }, { movable: false, refusal: "cannotMove" }],
  ])("%s", async (_case, status, body, expected) => {
    recordFetch([{ status, body }]);
    expect(await checkMove("slack")).toEqual(expected);
  });
});
