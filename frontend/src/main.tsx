import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { cloudSignIn } from "./features/cloud/cloudSignIn";
import { runStartSequence } from "./features/startup/startSequence";
import { startUsageReports } from "./features/usage/usageReports";
import { initLanguage } from "./i18n";
import { parseHash } from "./routes/hash";
import { isDesktopMode } from "./shell/pageApi";
import { apiToken } from "./shell/globals";
import { prepareDocument } from "./shell/startPage";
import { dismissTooltipsOnUse } from "./ui/tooltips";
import "./styles/fonts.css";
import "./styles/app.css";
import "./styles/controls.css";

prepareDocument();
dismissTooltipsOnUse();

function draw(): void {
  const root = document.getElementById("root");
  if (!root) return;
  startUsageReports();
  // The wait for the agent server begins with the draw, not after React's first frame: on a
  // cold start that frame takes longer than the agent server's first answer.
  const route = parseHash(window.location.hash);
  const starting = runStartSequence(route, isDesktopMode());
  createRoot(root).render(
    <StrictMode>
      <App route={route} starting={starting} />
    </StrictMode>,
  );
}

// The texts of the page's language first. A page served over https without a token is the
// cloud mode: sign in first.
void initLanguage().then(() => {
  if (window.location.protocol === "https:" && !apiToken()) void cloudSignIn().finally(draw);
  else draw();
});
