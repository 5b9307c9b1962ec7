// Reads an .aseprite file with an independent parser and prints what it
// found as one JSON line:  node aseread.js FILE.aseprite
// Size, depth, the palette's colours, each frame's duration and cels (with
// their pixels as a list of numbers), the layers (their flags, type, child
// level, blending and opacity) and the tags.
'use strict';
const fs = require('fs');
const Aseprite = require('ase-parser');

const file = process.argv[2];
const ase = new Aseprite(fs.readFileSync(file), file);
ase.parse();
const out = {
    width: ase.width,
    height: ase.height,
    depth: ase.colorDepth,
    frames: ase.frames.map((f) => ({
        duration: f.frameDuration,
        cels: f.cels.map((c) => ({ layer: c.layerIndex, x: c.xpos, y: c.ypos, w: c.w, h: c.h, type: c.celType,
                                   opacity: c.opacity, pixels: c.rawCelData ? Array.from(c.rawCelData) : null,
                                   link: c.link })),
    })),
    layers: ase.layers.map((l) => ({ name: l.name, visible: l.flags.visible, background: l.flags.background,
                                     type: l.type, level: l.layerChildLevel, blend: l.blendMode,
                                     opacity: l.opacity })),
    tags: ase.tags.map((t) => ({ name: t.name, from: t.from, to: t.to, direction: t.animDirection })),
    palette: ase.palette ? ase.palette.colors.map((c) => [c.red, c.green, c.blue, c.alpha]) : null,
};
process.stdout.write(JSON.stringify(out) + '\n');
