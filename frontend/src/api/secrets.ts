import { sealedProfilesBody } from "../crypto/sealForMachine";
import { machineBase } from "./addresses";
import { getJson, listOf } from "./json";
import { deleteResult, postResult } from "./result";

export interface MachineSecret {
  name: string;
  raw: unknown;
}

export async function getMachineSecrets(machineId: string): Promise<MachineSecret[]> {
  const { body } = await getJson(`${machineBase(machineId)}/secrets`);
  return listOf(body, "secrets").flatMap((entry): MachineSecret[] => {
    if (typeof entry === "string") return [{ name: entry, raw: entry }];
    if (entry && typeof entry === "object" && typeof (entry as { name?: unknown }).name === "string") {
      return [{ name: (entry as { name: string }).name, raw: entry }];
    }
    return [];
  });
}

/** Copies the named key profiles of this computer to the machine. */
export const copySecrets = (machineId: string, profiles: string[]) => postResult(`${machineBase(machineId)}/secrets`, { profiles });

/** Sends key profiles' values sealed for the machine's key; nothing is sent for a bad key. */
export function copySealedSecrets(machineId: string, sealPubkey: unknown, profiles: Record<string, unknown>) {
  return postResult(`${machineBase(machineId)}/secrets`, sealedProfilesBody(sealPubkey, profiles));
}

export const deleteSecrets = (machineId: string, profiles: string[]) => deleteResult(`${machineBase(machineId)}/secrets`, { profiles });
