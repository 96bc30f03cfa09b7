import { getPersonas, type Persona } from "../../api/personas";
import { useLoader } from "../../lib/useLoader";
import { WINDOW_EVENTS } from "../../shell/events";

/**
 * The personas of the machine the user works on (this computer for null), read again when
 * personas change; this computer's start-up list stands in until the first read answers.
 */
export function useMachinePersonas(machine: string | null, startPersonas: readonly Persona[]): readonly Persona[] {
  const loaded = useLoader(() => getPersonas(machine).then((reply) => ({ machine, personas: reply.personas })), machine ?? "", WINDOW_EVENTS.personasChanged);
  if (loaded.data && loaded.data.machine === machine) return loaded.data.personas;
  return machine ? [] : startPersonas;
}
