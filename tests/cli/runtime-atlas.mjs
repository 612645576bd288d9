// The Spine 4.1 runtime installed in a folder, and atlases loaded in it for
// the scripts that compare with it.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

// The runtime's module, from the folder scripts/setup installs it into.
export async function loadRuntime(runtimeDir) {
    return import(pathToFileURL(join(runtimeDir, "node_modules/@esotericsoftware/spine-core/dist/index.js")).href);
}

// The atlas at `atlasPath`, each page given a texture of the page's size:
// meshes map their uvs into the page by the loaded texture's size, and
// nothing here draws the picture.
export function loadAtlas(spine, atlasPath) {
    class PageTexture extends spine.Texture {
        setFilters() {}
        setWraps() {}
        dispose() {}
    }
    const atlas = new spine.TextureAtlas(readFileSync(atlasPath, "utf8"));
    for (const page of atlas.pages) page.setTexture(new PageTexture({ width: page.width, height: page.height }));
    return atlas;
}
