// parameters of the four kinds
TEXTURE tex;
MATRIX WORLD;
VECTOR colour;
DWORD coord;

TECHNIQUE T0
{
  PASS P0
  {
    zenable = TRUE;
    ZWriteEnable = false;
    ZFunc = lessequal;
    CullMode = Ccw;
    AlphaRef = 0x80;
    StencilRef = 3;
    StencilMask = 0xffffffff;
    Texture[1] = <tex>;
    ColorOp[1] = AddSigned;
    ColorArg2[1] = current;
    TexCoordIndex[1] = <coord>;
    VertexShaderConstant4[0] = <WORLD>;
    VertexShaderConstant1[4] = <colour>;
    VertexShaderConstant1[8] = { 0.5000f,-1.0000f,2,0x10 };
    VertexShader =
      decl { stream 0; float v0[3]; d3dcolor v5[1]; float v7[2]; }
      asm {
        vs.1.1
        m4x4 oPos, v0, c0   ; the position
        mov a0.x, c8.x
        mul oD0, v5, c[a0.x + 4]
        rcp r1.w, c8.y
        mov oT0.xy, v7
      };
    PixelShader = asm { ps.1.4
        def c0, 1, 0.5, 0, 1
        texld r0, t0
        texcrd r1.rgb, t1
        mul_x2 r0.rgb, r0, 1-c0.g
        +mov_sat r0.a, -v0_bx2.b
      };
  }
}
TECHNIQUE T1 { PASS P0 { AlphaBlendEnable = True; } PASS P1 { SrcBlend = DestColor; } }
