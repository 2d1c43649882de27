// Texts several modules share. Each module's file lists its own messages in check order, every
// one as ORV_MSG(<module>, <text>), the text a shared ORV_TEXT_* or a literal of its own.
#pragma once

// "error in <module>: <text>"
#define ORV_MSG(module, text) "error in " #module ": " text

#define ORV_TEXT_PARALLEL \
    "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)"
// the same with a blank after the comma in the Chinese part, as some modules word it
#define ORV_TEXT_PARALLEL_SPACED \
    "Parallel must be None, True or False. (传入参数Parallel必须是None, True或者False。)"

#define ORV_TEXT_OLDCHROM_2D \
    "OldChrom must be a matrix with 2 dimensions. (种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)"

// the pairing and rate texts of the crossovers and recombinations
#define ORV_TEXT_HALF_N "Half_N error. (传入参数Half_N有误，详见API文档。)"
#define ORV_TEXT_XOVR "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)"
#define ORV_TEXT_RECOPT "RecOpt must be in [0,1]. (重组概率RecOpt必须在[0, 1]之间。)"

// maxormins of another length than ObjV's rows
#define ORV_TEXT_MAXORMINS \
    "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)"

// a permutation row with a value outside its range or twice
#define ORV_TEXT_CHROMOSOME "Chromosome error. (染色体不满足排列编码规则。)"

// the real/integer encoding and the bound repair
#define ORV_TEXT_ENCODING_RI "Encoding must be RI. (染色体编码必须是实整数值编码。)"
#define ORV_TEXT_FIXTYPE \
    "FixType must be an integer that is 1, 2, 3 or 4. (传入参数FixType必须是1,2,3或4。)"
#define ORV_TEXT_FIELDDR_3ROWS "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须有3行。)"
#define ORV_TEXT_FIELDDR_DISAGREE \
    "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群的列数。)"

#define ORV_TEXT_SEPARATE "Separate must be True or False. (输入参数Separate必须是True或False。)"
