// Loads a sheet description with a second rendering framework's own sprite
// sheet class and prints what it made of it as one JSON line:
//   node spritesheet.js SHEET.json
// Each texture with its frame on the sheet, its sprite's size, its turn and
// the sheet coordinates (0-1) of the sprite's four corners (top left, top
// right, bottom right, bottom left), and the animations as lists of texture
// names.  The framework is used as it is; the only stand-ins are the browser
// objects it looks for when it loads, since nothing is drawn here.
'use strict';
const fs = require('fs');

global.navigator = global.navigator || { userAgent: 'node' };
global.window = global.window || global;
global.document = global.document || { createElement: () => ({ getContext: () => null }) };

const { Spritesheet, Texture, TextureSource } = require('pixi.js');

const data = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const source = new TextureSource({ width: data.meta.size.w, height: data.meta.size.h });
const sheet = new Spritesheet(new Texture({ source }), data);
sheet.parse().then(() => {
    const textures = {};
    for (const [name, t] of Object.entries(sheet.textures)) {
        const u = t.uvs;
        textures[name] = {
            frame: { x: t.frame.x, y: t.frame.y, w: t.frame.width, h: t.frame.height },
            orig: { w: t.orig.width, h: t.orig.height },
            trim: t.trim ? { x: t.trim.x, y: t.trim.y, w: t.trim.width, h: t.trim.height } : null,
            rotate: t.rotate,
            corners: [[u.x0, u.y0], [u.x1, u.y1], [u.x2, u.y2], [u.x3, u.y3]],
        };
    }
    const animations = {};
    for (const [name, list] of Object.entries(sheet.animations))
        animations[name] = list.map((t) => Object.keys(sheet.textures).find((k) => sheet.textures[k] === t));
    process.stdout.write(JSON.stringify({ textures, animations }) + '\n');
}).catch((e) => {
    process.stderr.write(String(e && e.stack || e) + '\n');
    process.exit(1);
});
