import { fileURLToPath, URL } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

export default defineConfig({
  plugins: [react()],
  base: "/",
  resolve: {
    alias: {
      "~fontsource": fileURLToPath(new URL("./node_modules/@fontsource", import.meta.url)),
      "~icons": fileURLToPath(new URL("./node_modules/@lobehub/icons-static-svg/icons", import.meta.url)),
    },
  },
  server: { port: 1420, strictPort: true },
  build: {
    // The asset-table generator reads the manifest to tell the main bundle from lazy chunks.
    manifest: true,
    target: "es2022",
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      output: {
        // The helper that preloads lazy chunks' dependencies is a file of its own, preloaded by the page.
        manualChunks: (id: string) => (id.includes("vite/preload-helper") ? "preload-helper" : undefined),
      },
    },
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "jsdom",
  },
});
