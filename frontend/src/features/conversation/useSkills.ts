import { useEffect, useState } from "react";
import { listSessionSkills, listSkills, type Skill } from "../../api/skills";

/** The skills the composer offers: the session's own list, or this computer's before a session exists. */
export function useSkills(sessionId: string | undefined, workspace: string | null): Skill[] {
  const [loaded, setLoaded] = useState<{ key: string; skills: Skill[] }>();
  const key = `${sessionId ?? ""}|${workspace ?? ""}`;
  useEffect(() => {
    let live = true;
    const read = sessionId ? listSessionSkills(sessionId, workspace) : listSkills({ workspace });
    void read.then(
      (skills) => live && setLoaded({ key, skills }),
      () => live && setLoaded({ key, skills: [] }),
    );
    return () => {
      live = false;
    };
  }, [key, sessionId, workspace]);
  return loaded?.key === key ? loaded.skills : [];
}
