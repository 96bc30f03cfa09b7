import { useEffect, useState } from "react";
import { appVersion, FALLBACK_VERSION } from "./commands";

/** The application version as the shell reports it; the fallback until it answers. */
export function useAppVersion(): string {
  const [version, setVersion] = useState(FALLBACK_VERSION);
  useEffect(() => {
    let live = true;
    void appVersion().then((v) => live && setVersion(v));
    return () => {
      live = false;
    };
  }, []);
  return version;
}
