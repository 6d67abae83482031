MATRIX wvp;
VECTOR colour;
TEXTURE tex;

TECHNIQUE T0
{
  PASS P0
  {
    Texture[0] = <tex>;
    VertexShaderConstant4[0] = <wvp>;
    VertexShaderConstant1[4] = <colour>;
    VertexShader =
      decl { stream 0; float v0[3]; float v3[3]; float v7[2]; stream 1; float v1[3]; }
      asm
      {
        vs.1.1
        mov a0.x, c4.x
        m4x4 oPos, v0, c[a0.x]
        m3x2 r0.xy, v3, c[5 + a0.x]
        m4x4 r1, v0, r8
        exp r2.x, v7.x
        frc r2.y, v7.y
        mov oD0, c[a0.x + 95]
        mov oT0.xy, v7
      };
    PixelShader =
      asm
      {
        ps.1.4
        def c0, 3.4e38, -3.4e38, 1e-30, 0
        texld r0, t0
        texcrd r1.rgb, t1
        mul r0.rgb, r0, r1
        +mov r0.a, c0.b
        phase
        texld r2, r1
        mov r1.a, v0
        +mul r1.rgb, r2, r1.a
        mov r0, r1
      };
  }
}
