TEXTURE tex;
DWORD d;
TECHNIQUE shaded { PASS P0 { VertexShader = decl { stream 0; float v0[3]; float v3[3]; float v7[2]; } asm { vs.1.1
m4x4 oPos, v0, c0
dp3 r0.x, v3, c4
max r0.x, r0.x, c5.x
mov oD0, r0.x
mov oT0, v7
}; PixelShader = asm { ps.1.4
texld r0, t0
mul r0, r0, v0
}; } }
TECHNIQUE plain { PASS P0 { Texture[0] = <tex>; ColorOp[0] = Modulate; ZEnable = False; } PASS P1 { AlphaBlendEnable = True; SrcBlend = One; DestBlend = One; StencilPass = Incr; } }
