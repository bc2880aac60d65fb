"""Street furniture as models: the street lamp, its post, arm and housing one mesh of one metal,
its lens apart (the node `Head`, which a night scene gives the glowing material). A night street
has dozens of lamps, each lit by its own neighbours: two parts a lamp, not four, halve their draws."""
from .glb import Material, Node
from .plants import revolved
from .shapes import box, merge, moved

LAMP_METAL = Material("lamp_metal", "#474c54", metallic=0.8, roughness=0.4)
LAMP_LENS = Material("lamp_lens", "#fff3c4", roughness=0.3)


def lamp():
    """A lamp 6 m tall, its arm reaching 1.8 m out over the road (+Z)."""
    post = revolved([(0.0, 0.0), (0.0, 0.13), (0.5, 0.11), (6.05, 0.08), (6.05, 0.0)], 10)
    arm = moved(box(0.06, 0.06, 0.95), (0, 6.0, 0.9))
    housing = merge(moved(box(0.28, 0.06, 0.45), (0, 6.02, 1.8)), moved(box(0.22, 0.03, 0.38), (0, 6.1, 1.8)))
    return [Node("body", parts=[(merge(post, arm, housing), LAMP_METAL)]),
            Node("Head", parts=[(moved(box(0.23, 0.04, 0.38), (0, 5.92, 1.8)), LAMP_LENS)])]


STREET = {"lamp": lamp}
