"""mutate: the mutation operators called by name, the caller's arguments slot for slot."""
import importlib
import sys

import numpy as np
import pytest

from orvalin.core import mutate as mutate_module
from orvalin.core.mutate import mutate

OPERATORS = ["breedjolt", "bitjolt", "diffjolt", "belljolt", "flipjolt", "shovejolt",
             "curvejolt", "orderjolt", "tradejolt", "flatjolt"]

FDR = np.array([[0.0, 0, -1], [1, 7, 1], [0, 1, 0]])
XR = np.array([[0.1, 3.0, 0.0], [0.5, 6.0, -0.5], [0.3, 1.0, 0.9], [0.8, 7.0, 0.2]])
PERM = np.array([[0, 1, 2, 3, 4], [4, 3, 2, 1, 0], [1, 3, 0, 4, 2]], dtype=np.int32)
FDP = np.array([[0.0] * 5, [4.0] * 5, [1.0] * 5])
BITS = (np.arange(24).reshape(3, 8) * 7 % 5 > 1).astype(np.int32)


def op(name):
    return getattr(importlib.import_module(f"orvalin.core.{name}"), name)


# (operator, slots 0 .. k): the rest of the eight slots are None
CALLS = [
    ("breedjolt", ["RI", XR, FDR, 0.9]),
    ("bitjolt", ["BG", BITS]),
    ("bitjolt", ["BG", BITS, None, 0.05, True]),
    ("diffjolt", ["RI", XR, FDR]),  # F None: a random factor per offspring
    ("diffjolt", ["RI", XR, FDR, None, 0.7, 2]),
    ("belljolt", ["RI", XR, FDR, 1.0, 0.5]),
    ("flipjolt", ["P", PERM, FDP, 1.0]),
    ("shovejolt", ["RI", XR, FDR, 1.0, [1], 1.0]),
    ("curvejolt", ["RI", XR, FDR, 1.0, 20, 2, True]),
    ("orderjolt", ["P", PERM, FDP, 1.0, 2]),
    ("tradejolt", ["RI", XR, FDR, 1.0, True]),
    ("flatjolt", ["RI", XR, FDR, 1.0, 0.5, True, 3]),
]


@pytest.mark.parametrize("name, slots", CALLS)
def test_equals_a_direct_call_with_eight_slots(name, slots):
    np.random.seed(7)
    got = mutate(name, *slots)
    np.random.seed(7)
    want = op(name)(*slots, *[None] * (8 - len(slots)))
    assert got.dtype == want.dtype and np.array_equal(got, want)


def test_keywords_and_the_result_object():
    np.random.seed(2)
    a = mutate(MUT_F="tradejolt", Encoding="P", OldChrom=PERM, params2=FDP)
    np.random.seed(2)
    assert np.array_equal(a, mutate("tradejolt", "P", PERM, FDP))
    one_gene = np.zeros((3, 1))
    assert mutate("flipjolt", "RI", one_gene, np.array([[0.0], [1], [0]])) is one_gene


def test_keywords_are_the_slot_names():
    # the operator's own parameter names are not mutate's: its keywords are the slots
    np.random.seed(5)
    a = mutate("curvejolt", "RI", XR, FDR, params3=0.5, params4=30)
    np.random.seed(5)
    assert np.array_equal(a, mutate("curvejolt", "RI", XR, FDR, 0.5, 30))
    for keyword in ("Pm", "FieldDR", "Parallel"):
        with pytest.raises(TypeError) as info:
            mutate("curvejolt", "RI", XR, FDR, **{keyword: 0.5})
        # the host's own text for an unknown keyword, which CPython 3.13 reworded
        if sys.version_info >= (3, 13):
            assert str(info.value) == f"mutate() got an unexpected keyword argument '{keyword}'"
        else:
            assert str(info.value) == f"'{keyword}' is an invalid keyword argument for mutate()"


def test_operator_errors_pass_through():
    with pytest.raises(RuntimeError, match="^error in orderjolt: MutN"):
        mutate("orderjolt", "P", PERM, FDP)
    with pytest.raises(RuntimeError, match="^error in bitjolt: Encoding must be BG"):
        mutate("bitjolt", "RI", BITS)


@pytest.mark.parametrize("args, error, text", [
    (("nope", "BG", np.zeros(4)), ValueError, "not enough values to unpack (expected 2, got 1)"),
    (("nope", "BG", np.zeros((2, 2, 2))), ValueError, "too many values to unpack (expected 2)"),
    (("bitjolt", "BG", [[0, 1]]), AttributeError, None),
    (("nope", "BG", BITS), AttributeError, "module 'orvalin.core.mutate' has no attribute 'nope'"),
    ((3, "BG", BITS), TypeError, None),
    (("np", "BG", BITS), TypeError, None),
    (("sys", "BG", BITS), TypeError, None),
])
def test_host_errors_in_order(args, error, text):
    with pytest.raises(error) as info:
        mutate(*args)
    if text:
        assert str(info.value) == text


def test_the_name_is_looked_up_at_call_time(monkeypatch):
    seen = []
    monkeypatch.setattr(mutate_module, "bitjolt", lambda *a: seen.append(a) or "mine")
    assert mutate("bitjolt", "BG", BITS, 1, 2) == "mine"
    assert seen == [("BG", BITS, 1, 2, None, None, None, None)]
    # "mutate" finds the dispatcher itself, every argument one slot to the left
    monkeypatch.setattr(mutate_module, "BG", lambda *a: a, raising=False)
    got = mutate("mutate", "BG", BITS, BITS, 4)
    assert got == (BITS, BITS, 4, None, None, None, None, None)


def test_the_module_holds_the_ten_operators():
    names = {k for k in vars(mutate_module) if not k.startswith("__")}
    assert names == set(OPERATORS) | {"mutate", "np", "sys"}
    for name in OPERATORS:
        assert getattr(mutate_module, name) is op(name)
