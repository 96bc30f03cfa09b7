// Moving a connection of this computer to a machine: check it can move, confirm, delegate when
// the cloud must, copy the key profiles, then forget it here.
import { delegate, forgetLocal, getHandoffInfo } from "../../api/connectors";
import type { JsonObject } from "../../api/json";
import type { Machine } from "../../api/machines";
import { copySecrets } from "../../api/secrets";
import { bareMachineId } from "./managedConnection";

export const DELEGATE_FAILED = "could not delegate the connection";

export type MoveCheck = { movable: true; profiles: string[]; needsDelegation: boolean } | { movable: false; refusal: "cannotMove" | "refreshBinding" };

export function readHandoff(info: JsonObject): MoveCheck {
  const profiles = Array.isArray(info.profiles) ? info.profiles.filter((p): p is string => typeof p === "string") : [];
  if (info.ok === true && info.portable === true && profiles.length > 0) {
    return { movable: true, profiles, needsDelegation: info.needs_delegation === true };
  }
  return { movable: false, refusal: info.reason === "refresh_binding" ? "refreshBinding" : "cannotMove" };
}

export async function checkMove(connector: string): Promise<MoveCheck> {
  try {
    return readHandoff(await getHandoffInfo(connector));
  } catch {
    return { movable: false, refusal: "cannotMove" };
  }
}

/** Runs the move after the user confirmed it. */
export async function moveConnection(connector: string, machine: Machine, check: Extract<MoveCheck, { movable: true }>): Promise<void> {
  if (check.needsDelegation) {
    try {
      await delegate(connector, machine.seal_pubkey, machine.origin === "cloud" ? bareMachineId(machine.id) : undefined);
    } catch {
      throw new Error(DELEGATE_FAILED);
    }
  }
  await copySecrets(machine.id, check.profiles);
  await forgetLocal(connector);
}
