#!/usr/bin/env python3
# Writes a script of random clicks, drags and keys for the headless editor.
#   events.py SEED COUNT
import random, sys
seed=int(sys.argv[1]); n=int(sys.argv[2])
r=random.Random(seed)
out=["frames 2"]
keys=["esc","enter","backspace","left","right","up","down","home","end","delete","insert","pgup","pgdn","f1","tab"]
for i in range(n):
    k=r.random()
    x=r.randrange(0,320); y=r.randrange(0,200)
    if k<0.45:
        out.append("click %d %d %s"%(x,y,"left" if r.random()<0.8 else "right"))
    elif k<0.6:
        b="left" if r.random()<0.8 else "right"
        out.append("move %d %d"%(x,y)); out.append("press "+b)
        for j in range(r.randrange(1,6)):
            out.append("move %d %d"%(r.randrange(0,320),r.randrange(0,200))); out.append("frames 1")
        out.append("release "+b); out.append("frames 1")
    elif k<0.75:
        out.append("key "+r.choice(keys))
    elif k<0.85:
        out.append("type "+"".join(r.choice("abcdefgh0123456789.") for _ in range(r.randrange(1,6))))
    elif k<0.95:
        out.append("move %d %d"%(x,y))
    else:
        out.append("frames %d"%r.randrange(1,20))
print("\n".join(out))
