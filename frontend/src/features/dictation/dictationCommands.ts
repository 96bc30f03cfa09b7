import { invokeOptional, invokeRequired } from "../../shell/invoke";
import { readStatus, type DictationStatus } from "./dictationRules";

export const START_FAILED = "Could not start the microphone.";
export const TRANSCRIBE_FAILED = "Could not transcribe your recording.";

export async function getDictationStatus(): Promise<DictationStatus | null> {
  return readStatus(await invokeOptional("get_dictation_status"));
}

export function dictationLevel(): Promise<unknown> {
  return invokeOptional("dictation_level");
}

async function requiredStatus(cmd: string): Promise<DictationStatus | null> {
  return readStatus(await invokeRequired(cmd));
}

/** Fails unless the answer says a recording is running. */
export async function startDictation(): Promise<DictationStatus> {
  const status = await requiredStatus("start_dictation");
  if (!status?.recording) throw new Error(START_FAILED);
  return status;
}

/** The transcript; an answer that is not text (null included) is a failure. */
export async function stopDictation(): Promise<string> {
  const answer = await invokeRequired("stop_dictation");
  if (typeof answer !== "string") throw new Error(TRANSCRIBE_FAILED);
  return answer;
}

export async function cancelDictation(): Promise<void> {
  await invokeRequired("cancel_dictation").catch(() => undefined);
}

export const downloadDictationModel = () => requiredStatus("download_dictation_model");
export const verifyDictationModel = () => requiredStatus("verify_dictation_model");
export const markDictationTestPassed = () => requiredStatus("mark_dictation_test_passed");
export const deleteDictationModel = () => requiredStatus("delete_dictation_model");

export async function cancelModelDownload(): Promise<void> {
  await invokeRequired("cancel_dictation_model_download").catch(() => undefined);
}
