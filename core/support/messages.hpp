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
