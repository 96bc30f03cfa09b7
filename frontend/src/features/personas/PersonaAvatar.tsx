import { useEffect, useState } from "react";
import { personaMediaUrl, type Persona } from "../../api/personas";

/** The persona's picture through a local object address; a failed read shows its reason instead. */
export function PersonaAvatar({ persona, machineId }: { persona: Persona; machineId?: string | null }) {
  const [url, setUrl] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const file = persona.avatar;

  useEffect(() => {
    if (!file) return;
    let live = true;
    let made: string | null = null;
    personaMediaUrl(persona.id, file, machineId)
      .then((address) => {
        made = address;
        if (live) setUrl(address);
        else URL.revokeObjectURL(address);
      })
      .catch((failure: unknown) => live && setError(failure instanceof Error ? failure.message : String(failure)));
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [persona.id, file, machineId]);

  if (url) return <img className="persona-avatar" src={url} alt="" />;
  return (
    <span className="persona-avatar-box">
      <span className="persona-avatar placeholder" aria-hidden="true">
        {persona.name.slice(0, 1).toUpperCase()}
      </span>
      {error && <span className="media-error">{error}</span>}
    </span>
  );
}
