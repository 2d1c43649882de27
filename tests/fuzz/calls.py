"""The valid calls of every module of orvalin.core, the seeds of the fuzz table.

A new module joins with one `module(...)` line: its parameter names (as in its usage text),
then one or more valid argument lists written over tests/fuzz/kit.py (`PAR` where Parallel
goes); a function published beside a module's own joins as "module.function". `sizes` names the parameters whose entries are sizes, so that huge entries there run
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

# Crossover
CROSS = "OldChrom, XOVR, Half_N, GeneID, Parallel"
module("onecutcross", CROSS,
       "POP(), 0.7, False, None, PAR", "POP(7, 5, np.int32), 0.9, True, LAB(), PAR",
       "POP(5), 0.5, 3, LAB(), PAR", "[POP(4, 2), POP(4, 3, np.int32)], 1.0, 2, None, PAR")
module("twocutcross", CROSS,
       "POP(), 0.7, False, None, PAR", "POP(7, 5, np.int32), 0.9, True, LAB(), PAR",
       "POP(5), 0.5, 3, LAB(), PAR", "[POP(4, 2), POP(4, 3, np.int32)], 1.0, 2, None, PAR")
module("mixcutcross", CROSS,
       "POP(), 0.7, False, None, PAR", "POP(7, 5, np.int32), 0.9, True, LAB(), PAR",
       "POP(5), 0.5, 3, LAB(), PAR", "[POP(4, 2), POP(4, 3, np.int32)], 1.0, 2, None, PAR")
module("streakcross", CROSS,
       "POP(), 0.7, False, None, PAR", "POP(7, 5, np.int32), 0.9, True, LAB(), PAR",
       "POP(5), 0.5, 3, LAB(), PAR", "[POP(4, 2), POP(4, 3, np.int32)], 1.0, 2, None, PAR")
module("mixstreakcross", CROSS,
       "POP(), 0.7, False, None, PAR", "POP(7, 5, np.int32), 0.9, True, LAB(), PAR",
       "POP(5), 0.5, 3, LAB(), PAR", "[POP(4, 2), POP(4, 3, np.int32)], 1.0, 2, None, PAR")
module("coincross", CROSS,
       "POP(), 0.7, False, None, PAR", "POP(7, 5, np.int32), 0.9, True, LAB(), PAR",
       "POP(5), 0.5, 3, LAB(), PAR", "[POP(4, 2), POP(4, 3, np.int32)], 1.0, 2, None, PAR")
module("evencross", CROSS,
       "POP(), 0.7, False, None, PAR", "POP(7, 5, np.int32), 0.9, True, LAB(), PAR",
       "POP(5), 0.5, 3, LAB(), PAR", "[POP(4, 2), POP(4, 3, np.int32)], 1.0, 2, None, PAR")
module("pickblend", "OldChrom, RecOpt, Half_N, GeneID, Parallel",
       "POP(), 0.7, False, None, PAR", "POP(7, 5, np.int32), 0.9, True, LAB(), PAR",
       "POP(5), 0.5, 3, LAB(), PAR", "[POP(4, 2), POP(4, 3, np.int32)], 1.0, 2, None, PAR")

# Multi-objective aggregation
module("peakweigh", "ObjV, weights, idealPoint, CV, maxormins, Parallel",
       "OBJS(5), WEIGHTS(5), None, CV(5, 2), SIGNS(), PAR",
       "OBJS(1), WEIGHTS(4), IDEAL(), None, None, PAR",
       "OBJS(4), WEIGHTS(4), IDEAL(), CV(4, 1), None, PAR")
module("penaltyweigh", "ObjV, weights, idealPoint, CV, maxormins, Theta, Parallel",
       "OBJS(5), WEIGHTS(5), None, CV(5, 2), SIGNS(), 5.0, PAR",
       "OBJS(1), WEIGHTS(4), IDEAL(), None, None, 0.5, PAR",
       "OBJS(4), WEIGHTS(4), IDEAL(), CV(4, 1), None, None, PAR")
module("adaptweigh", "ObjV, CV, maxormins", "OBJS(5), CV(5, 2), SIGNS()", "OBJS(5)")
module("randweigh", "ObjV, CV, maxormins", "OBJS(5), CV(5, 2), SIGNS()", "OBJS(5)")
# Real-valued recombination
module("midblend", "OldChrom, RecOpt, Half_N, Alpha, Parallel",
       "XR(5), 0.7, False, None, PAR", "XR(5), 1.0, True, 0.5, PAR",
       "XR(5), 1.0, False, ALPHA(5, 3), PAR", "XR(5), 0.7, 4, ALPHA(5, 3), PAR",
       "XR(4), 0.7, 9, None, PAR")
module("rayblend", "OldChrom, RecOpt, Half_N, Alpha, Parallel",
       "XR(5), 0.7, False, None, PAR", "XR(5), 1.0, True, ALPHAV(5), PAR",
       "XR(5), 1.0, 4, 0.5, PAR", "XR(4), 0.7, 9, ALPHAV(4), PAR")
module("spreadblend", "OldChrom, XOVR, Half_N, n, Parallel",
       "XR(5), 0.7, False, 20, PAR", "XR(5), 1.0, True, ETA(3), PAR",
       "XR(5), 1.0, 4, 2.5, PAR")
module("bellblend", "OldChrom, XOVR, Half_N, A, Parallel",
       "XR(5), 0.7, False, None, PAR", "XR(5), 1.0, True, ETA(3), PAR",
       "XR(5), 1.0, 4, 0.5, PAR")
# Differential-evolution mutation
module("diffjolt", "Encoding, OldChrom, FieldDR, XrList, F, FixType, Mask_N, Parallel",
       "'RI', XR(5), FDR(), None, 0.5, 1, None, PAR",
       "'RI', XR(5), FDR(), [XR(5), IDX(5), XR(5), IDX(5), XR(5)], [0.5, 0.3], 4, None, PAR",
       "'RI', XR(5), FDR(), None, None, 3, DMASK(4), PAR",
       "'RI', XR(5), FDR(), [IDX(4), rows(XR(5), -1)], 0.9, 2, DMASK(4), PAR",
       "'RI', XR(5), FDR(), [IDX(7), rows(XR(5), 2), IDX(7), rows(XR(5), 2)], [None, 0.7], 2, "
       "7, PAR")
# Permutation crossovers
module("mapcross", "OldChrom, XOVR, Half_N, Method, Parallel",
       "PERM(6), 0.7, False, 1, PAR", "PERM(5), 0.5, True, 2, PAR",
       "PERM(6), 0.7, 4, 1, PAR", "PERM(6), None, 3, 2, PAR")
module("ordercross", "OldChrom, XOVR, Half_N, Parallel, params4",
       "PERM(6), 0.7, False, PAR, None", "PERM(5), 0.5, True, PAR", "PERM(6), 0.7, 4, PAR")
# Reference points (spawnspread below, with reference-guided selection)
module("spawnideal", "ObjV, CV, maxormins, old_idealPoint, reverse",
       "OBJS(5), CV(5, 2), SIGNS(), IDEAL(), False",
       "OBJS(4), None, SIGNS(), None, True",
       "OBJS(1), CV(1, 1), None, IDEAL(4), None",
       "OBJS(5)")
module("spawngrid", "Dim, NUM", "2, 9", "3, 64", "1, 5")
# Rearranging and binary mutation
module("flipjolt", "Encoding, OldChrom, FieldDR, Pm, InvertLen, Parallel, params6, params7",
       "'RI', XR(5), FDR(), 0.7, None, PAR", "'RI', XR(5), FDR(), 1.0, [2], PAR",
       "'P', PERM(6), FDP(5, 6), 0.5, 3, PAR", "'BG', CHROM(5), None, None, [4], PAR")
module("shovejolt", "Encoding, OldChrom, FieldDR, Pm, MoveLen, Pr, Parallel, params7",
       "'RI', XR(5), FDR(), 0.7, None, 0.5, PAR", "'RI', XR(5), FDR(), 1.0, [1], 1.0, PAR",
       "'P', PERM(6), FDP(5, 6), 0.5, 3, 0.3, PAR", "'BG', CHROM(5), None, None, [4], 0, PAR")
module("tradejolt", "Encoding, OldChrom, FieldDR, Pm, Parallel, params5, params6, params7",
       "'RI', XR(5), FDR(), 0.7, PAR", "'P', PERM(6), FDP(5, 6), None, PAR",
       "'BG', CHROM(5), None, 1.0, PAR")
module("orderjolt", "Encoding, OldChrom, FieldDR, Pm, MutN, Parallel, params6, params7",
       "'P', PERM(6), FDP(5, 6), 0.8, 2, PAR", "'P', PERM(6), FDP(5, 6), None, 1, PAR",
       "'P', PERM(6), FDP(1, 9), 1.0, 5, PAR", sizes=["FieldDR"])
module("bitjolt", "Encoding, OldChrom, params2, Pm, Parallel, params5, params6, params7",
       "'BG', CHROM(5), None, 0.3, PAR", "'BG', CHROM(5), None, JOLT_PM(12), PAR",
       "'BG', CHROM(5), None, None, PAR")
# Real-valued mutation
module("flatjolt", "Encoding, OldChrom, FieldDR, Pm, Alpha, Middle, FixType, Parallel",
       "'RI', XR(5), FDR(), None, False, False, 1, PAR",
       "'RI', XR(5), FDR(), 1.0, True, True, 4, PAR",
       "'RI', XR(5), FDR(), RJ_PM(), 0.5, False, 2, PAR",
       "'RI', XR(5), FDR(), 0.7, RJ_SPREAD(), True, 3, PAR")
module("breedjolt", "Encoding, OldChrom, FieldDR, Pm, MutShrink, Gradient, FixType, Parallel",
       "'RI', XR(5), FDR(), None, None, None, 1, PAR",
       "'RI', XR(5), FDR(), RJ_PM(), RJ_SHRINK(), RJ_GRAD(), 4, PAR",
       "'RI', XR(5), FDR(), 0.0, 0.5, 20, 2, PAR")
module("belljolt", "Encoding, OldChrom, FieldDR, Pm, Sigma3, Middle, FixType, Parallel",
       "'RI', XR(5), FDR(), None, False, False, 1, PAR",
       "'RI', XR(5), FDR(), 1.0, True, 1, 4, PAR",
       "'RI', XR(5), FDR(), RJ_PM(), 1.5, True, 2, PAR",
       "'RI', XR(5), FDR(), 0.7, RJ_SPREAD(), None, 3, PAR")
module("curvejolt", "Encoding, OldChrom, FieldDR, Pm, DisI, FixType, Parallel, params7",
       "'RI', XR(5), FDR(), None, None, 1, PAR",
       "'RI', XR(5), FDR(), RJ_PM(), RJ_SPREAD(), 4, PAR, None",
       "'RI', XR(1), FDR(), 1.0, 0.0, 2, PAR",
       "'RI', XR(5), FDR(), 0.5, 20, 3, PAR")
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
# Migration and plotting (in the fuzz children pyplot's pause is bounded: see CHART_VARS)
module("migrate", "PopSizes, MIGR, Structure, Select, Replacement, FitnVs, Separate",
       "[6, 4, 5], 0.5, 0, 0, 0, None, True",
       "[6, 4, 5], 0.5, 1, 1, 2, [MIG_COL(6), MIG_COL(4), MIG_COL(5)], False",
       "[6, 4, 5], 0.3, 2, 0, 1", sizes=["PopSizes"])
module("traitchart",
       "Vars, Label, saveFlag, ax, gen, interval, title, save_path, xyzLabel, gridFlag",
       "CHART_VARS(), 'pop', False, 'static', 3, 0.01, 'title', 'out_', None, True",
       "CHART_VARS(5, 3), '', None, None")
# Dispatchers: mutate
module("mutate", "MUT_F, Encoding, OldChrom, params2, params3, params4, params5, params6, params7",
       "'bitjolt', 'BG', CHROM(5), None, 0.3, PAR", "'tradejolt', 'RI', XR(5), FDR(), 0.7, PAR",
       "'orderjolt', 'P', PERM(6), FDP(5, 6), 0.8, 2, PAR")
# Reference points and reference-guided selection
module("spawnspread", "Dim, NUM, Div", "3, 9", "3, None, 4", "1, 4", "5, 100, None")
module("nichechoose", "ObjV, levels, criLevel, needNum, refPoint, maxormins, Parallel",
       "REF_OBJ(), REF_LEVELS(), 2, 7, REF_POINTS(), None, PAR",
       "REF_OBJ(), REF_LEVELS(), 2, 7, REF_POINTS(), SIGNS(), PAR",
       "REF_OBJ(), REF_LEVELS(), 1, 0, REF_POINTS(), None, PAR",
       "REF_OBJ(6), REF_LEVELS(6), 1, 9, REF_POINTS(), None, PAR")
# (a given Gamma comes back as the result's second entry, the caller's own object: the calls
# leave it None, and CV too, which the call clears of negative entries in place)
module("guidechoose", "ObjV, refPoint, P_theta, CV, Gamma, maxormins, Parallel",
       "REF_OBJ(), REF_POINTS(), 0.5, None, None, None, PAR",
       "REF_OBJ(), REF_POINTS(), 2.0, None, None, SIGNS(), PAR",
       "REF_OBJ(12, 2), REF_POINTS(2, 4), 0, None, None, None, PAR")
module("spawnspread.comb", "n, m", "5, 2", "0, 0")
module("nichechoose.cos_simularity", "A, B, Parallel", "REF_OBJ(), REF_POINTS(), PAR")
module("guidechoose.cos_gapmatrix", "a, b, Parallel", "REF_OBJ(), REF_POINTS(), PAR")
module("guidechoose.cos_simularity_self_and_modify_the_eye_elements", "a, Parallel",
       "REF_POINTS(), PAR")

# Quality indicators and distances
module("gapmatrix", "A, B, metric, Parallel",
       "QI_PTS(5), QI_PTS(4), 'euclidean', PAR", "QI_PTS(5), QI_PTS(4), 'cityblock', PAR",
       "QI_PTS(5), QI_PTS(4), 'cosine', PAR", "QI_PTS(3), QI_PTS(6), 'cosine_similarity', PAR")
module("indicator.GD", "ObjV, PF, params2, Parallel", "QI_PTS(5), QI_PTS(7), None, PAR")
module("indicator.IGD", "ObjV, PF, Parallel", "QI_PTS(5), QI_PTS(7), PAR")
module("indicator.Spacing", "ObjV, params1, Parallel", "QI_PTS(6), None, PAR")
module("indicator.HV", "ObjV, PF, Parallel", "QI_PTS(6, 2), QI_PTS(3, 2), PAR",
       "QI_PTS(6), None, PAR", "QI_PTS(5, 4), QI_PTS(2, 4), PAR")
