import { useEffect, useState } from "react";
import { appVersion } from "./commands";

/** The application version as the shell reports it (or the fallback version when it cannot say); empty until it answers. */
export function useAppVersion(): string {
  // Nothing until the shell has answered, so a placeholder never passes for the real version.
  const [version, setVersion] = useState("");
  useEffect(() => {
    let live = true;
    void appVersion().then((v) => live && setVersion(v));
    return () => {
      live = false;
    };
  }, []);
  return version;
}
