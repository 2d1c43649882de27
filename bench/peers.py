"""The peer libraries, each None when it is not installed (pip install ".[bench]")."""
try:
    import deap
    from deap import base as deap_base, creator as deap_creator, tools as deap_tools
except ImportError:
    deap = deap_base = deap_creator = deap_tools = None

try:
    import pymoo
except ImportError:
    pymoo = None


def deap_classes():
    """DEAP's fitness and individual classes of a maximisation, made once."""
    if not hasattr(deap_creator, "BenchIndividual"):
        deap_creator.create("BenchFitness", deap_base.Fitness, weights=(1.0,))
        deap_creator.create("BenchIndividual", list, fitness=deap_creator.BenchFitness)
    return deap_creator.BenchIndividual

try:
    import pygmo
except ImportError:
    pygmo = None
