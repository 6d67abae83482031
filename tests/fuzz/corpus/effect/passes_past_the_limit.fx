TECHNIQUE T0 {
PASS P0 { ZEnable = True; }
PASS P1 { ZEnable = True; }
PASS P2 { ZEnable = True; }
PASS P3 { ZEnable = True; }
PASS P4 { ZEnable = True; }
PASS P5 { ZEnable = True; }
PASS P6 { ZEnable = True; }
PASS P7 { ZEnable = True; }
PASS P8 { ZEnable = True; }
PASS P9 { ZEnable = True; }
PASS P10 { ZEnable = True; }
PASS P11 { ZEnable = True; }
PASS P12 { ZEnable = True; }
PASS P13 { ZEnable = True; }
PASS P14 { ZEnable = True; }
PASS P15 { ZEnable = True; }
PASS P16 { ZEnable = True; }
}
