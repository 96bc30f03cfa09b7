import { chacha20poly1305 } from "@noble/ciphers/chacha.js";
import { x25519 } from "@noble/curves/ed25519.js";
import { hkdf } from "@noble/hashes/hkdf.js";
import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex } from "@noble/hashes/utils.js";

export const BAD_SEALING_KEY = "bad sealing key";
const SEAL_INFO = "taskhand-seal-v1";
const KEY_BYTES = 32;
// A fresh ephemeral key pair per seal means a key is never used twice, so a fixed nonce is safe.
const ZERO_NONCE = new Uint8Array(12);

const utf8 = new TextEncoder();

export function base64ToBytes(value: string): Uint8Array | null {
  try {
    const binary = atob(value);
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

/** The machine's x25519 public key, or null when the text is not Base64 of 32 bytes. */
export function machineKey(sealPubkey: unknown): Uint8Array | null {
  if (typeof sealPubkey !== "string") return null;
  const bytes = base64ToBytes(sealPubkey);
  return bytes && bytes.length === KEY_BYTES ? bytes : null;
}

function concat(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

export function sealKey(shared: Uint8Array, ephemeralPublic: Uint8Array, machinePublic: Uint8Array): Uint8Array {
  return hkdf(sha256, shared, undefined, concat(utf8.encode(SEAL_INFO), ephemeralPublic, machinePublic), KEY_BYTES);
}

/**
 * Seals the JSON text of `payload` so that only the machine holding the private half of
 * `sealPubkey` can read it. Throws "bad sealing key" before anything is computed.
 */
export function sealForMachine(sealPubkey: unknown, payload: unknown, ephemeralSecret?: Uint8Array): string {
  const machinePublic = machineKey(sealPubkey);
  if (!machinePublic) throw new Error(BAD_SEALING_KEY);
  const secret = ephemeralSecret ?? x25519.utils.randomSecretKey();
  const ephemeralPublic = x25519.getPublicKey(secret);
  const key = sealKey(x25519.getSharedSecret(secret, machinePublic), ephemeralPublic, machinePublic);
  const sealed = chacha20poly1305(key, ZERO_NONCE).encrypt(utf8.encode(JSON.stringify(payload)));
  return bytesToBase64(concat(ephemeralPublic, sealed));
}

/** Lower-case hex SHA-256 of the JSON text of each profile's value. */
export function profileHashes(profiles: Record<string, unknown>): Record<string, string> {
  return Object.fromEntries(Object.entries(profiles).map(([name, value]) => [name, bytesToHex(sha256(utf8.encode(JSON.stringify(value))))]));
}

/** The body that copies key profiles to a machine, sealed for it. */
export function sealedProfilesBody(sealPubkey: unknown, profiles: Record<string, unknown>) {
  return { sealed_b64: sealForMachine(sealPubkey, { profiles }), profiles: Object.keys(profiles), hashes: profileHashes(profiles) };
}
