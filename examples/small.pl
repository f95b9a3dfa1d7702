UCLA pl 1.0
# Where the pads of the small benchmark lie.

clk 0 60 : N
rst 0 20 : N
din 140 0 : N
dout 140 120 : N
