"""The valid calls of every module of orvalin.core, the seeds of the fuzz table.

A new module joins with one `module(...)` line: its parameter names (as in its usage text),
then one or more valid argument lists written over tests/fuzz/kit.py (`PAR` where Parallel
goes). `sizes` names the parameters whose entries are sizes, so that huge entries there run
only under the address-space limit.
"""
from .cases import module

# Decoding-matrix builder
module("spawnfield", "Encoding, varTypes, ranges, borders, precisions, codes, scales",
       "'BG', [0, 1, 0], RANGES(), BORDERS(), [4, 4, 3], [0, 1, 0], [0, 0, 0]",
       "'RI', [0, 1, 0], RANGES(), BORDERS(), [4, 4, 3]",
       "'P', np.array([1, 1, 1]), np.array([[0, 0, 0], [5, 5, 5]])")

# Population creation
module("spawnmixed", "Nind, FieldDR, Parallel", "5, FDR(), PAR", "1, FDR(), PAR")
module("spawnints", "Nind, FieldDR, Parallel", "5, FDR(), PAR")
module("spawnreals", "Nind, FieldDR, Parallel", "5, FDR(), PAR")
module("spawnorders", "Nind, FieldDR, Parallel", "4, FDP(), PAR", "3, FDP(6, 5), PAR",
       sizes=["FieldDR"])
module("spawnbits", "Nind, Lind, params2", "4, 7, None")
module("spawnpop", "Encoding, Nind, Field, Parallel",
       "'BG', 4, FD(), PAR", "'RI', 4, FDR(), PAR", "'P', 4, FDP(), PAR", sizes=["Field"])

# Decoding and repair
module("bitencode", "Phen, FieldD, Parallel", "PHEN(5), FD(), PAR", "PHEN(3)[:, :2], FDW(), PAR")
module("bitdecode", "Chrom, FieldD, Parallel", "CHROM(5), FD(), PAR", "CHROM(4, 7), FDI(), PAR",
       "CHROM(3, 62), FDW(), PAR")
module("bitfloats", "Chrom, FieldD, Parallel", "CHROM(5), FD(), PAR", "CHROM(3, 62), FDW(), PAR")
module("bitwholes", "Chrom, FieldD, Parallel", "CHROM(5), FD(), PAR", "CHROM(3, 62), FDW(), PAR")
module("edgemend", "Encoding, OldChrom, FieldDR, FixType, Parallel",
       "'RI', XR(5), FDR(), 1, PAR", "'RI', XR(5), FDR(), 2, PAR",
       "'RI', XR(5), FDR(), 3, PAR", "'RI', XR(5), FDR(), 4, PAR")

# Fitness assignment
module("ranking", "ObjV, CV, maxormins, RM, SP, Mask",
       "OBJ(6), CV(6, 2), MM(1), 0, 2.0",
       "OBJ(6), CV(6, 2), MM(-1), 1, 1.5",
       "OBJ(6), None, None, 0, 2, MASK(6)",
       "OBJ(6), None, None, 1, 4.0")
module("scaling", "ObjV, CV, maxormins, Smul", "OBJ(6), CV(6, 2), MM(-1), 2.5")
module("exponfit", "ObjV, CV, maxormins, k", "OBJ(6), CV(6, 2), MM(1), 2.0")
module("joinbreach", "CV, Threshold, return_count, Parallel",
       "CV(6, 2), 0.5, True, PAR", "CV(6, 3), THR(3), True, PAR", "CV(6, 1)")

# Selection
module("wheelpick", "FitnV_N, Nsel, params2, Parallel", "FIT(6), 7, None, PAR", "6, 4, None, PAR",
       "FIT(1), 1, None, PAR")
module("spokepick", "FitnV_N, Nsel, params2, Parallel", "FIT(6), 7, None, PAR", "6, 4, None, PAR",
       "FIT(1), 1, None, PAR")
module("tour", "FitnV_N, Nsel, Tour, Parallel", "FIT(6), 7, 3, PAR", "6, 4, None, PAR",
       "FIT(1), 1, 9, PAR")
module("eliteduel", "FitnV_N, Nsel, Tour, Parallel", "FIT(6), 7, 3, PAR", "6, 4, None, PAR",
       "FIT(1), 1, 9, PAR")
module("rankclone", "FitnV_N, Nsel, params2, params3", "FIT(6), 9, None, None", "6, 4")
module("pairsurvive", "FitnV_N, Nsel, params2, Parallel", "FIT(6), 3, None, PAR",
       "6, 2, None, PAR", "FIT(6), 6, None, PAR")
module("fillpick", "FitnV_N, params1, params2, Parallel", "FIT(6), None, None, PAR",
       "6, None, None, PAR", "1, None, None, PAR")
module("permpick", "FitnV_N, Nsel, params2, params3", "FIT(6), 4, None, None", "6", "FIT(6), 6")
module("bestclone", "FitnV_N, Nsel, params2, params3", "FIT(6), 4, None, None", "6, 3")
module("blindpick", "FitnV_N, Nsel, params2, params3", "FIT(6), 4, None, None", "6, 3")

# Dispatchers
module("selecting", "SEL_F, FitnV_N, NSel, params2, Parallel",
       "'tour', FIT(6), 0.5, 2, PAR", "'pairsurvive', FIT(6), 3, None, PAR",
       "'wheelpick', 6, 8, None, PAR", "'rankclone', FIT(6), None, None, PAR")
module("poolchoose", "SEL_F, FitnVs, NSel, MSel, Separate",
       "'tour', [FIT(5), FIT(3), FIT(4)], 8, 1, True",
       "'rankclone', [FIT(5), FIT(3)], 0.5, 0.2, False",
       "'pairsurvive', [FIT(4), FIT(4)], 4, 1, True")

# Non-dominated sorting and crowding
module("frontsorttree", "ObjV, needNum, needLevel, CV, maxormins",
       "OBJM(6), None, None, CV(6, 2), MMS(3)", "OBJM(6)", "OBJM(7, 2), 4, 2",
       "OBJM(5, 4), 2.5, None, None, MMS(4)")
module("frontsortseq", "ObjV, needNum, needLevel, CV, maxormins",
       "OBJM(6), None, None, CV(6, 2), MMS(3)", "OBJM(6)", "OBJM(7, 2), 4, 2",
       "OBJM(5, 4), 2.5, None, None, MMS(4)")
module("frontsortcull", "ObjV, needNum, needLevel, CV, maxormins",
       "OBJM(6), None, None, CV(6, 2), MMS(3)", "OBJM(6)", "OBJM(7, 2), 4, 2",
       "OBJM(5, 4), 2.5, None, None, MMS(4)")
module("elbowroom", "ObjV, levels, enhanceFlag, Parallel",
       "OBJM(6), LEVELS(6), False, PAR", "OBJM(8, 2), LEVELS(8), True, PAR",
       "OBJM(5), LEVELS(5), None, PAR")
