# Copies the MutatorSans sources into a folder as copy.designspace in a form
# fontmake takes: without the instances located by a yvalue (which it refuses)
# or by user values (which its instantiator reads as the default location),
# and with private axis tags (so that it does not derive an OS/2 weight class
# of 0 from the weight axis). Arguments: the source folder, the target folder.
import os
import re
import shutil
import sys

src, dst = sys.argv[1], sys.argv[2]
for name in os.listdir(src):
    if name.endswith('.ufo') and not os.path.exists(os.path.join(dst, name)):
        shutil.copytree(os.path.join(src, name), os.path.join(dst, name))
with open(os.path.join(src, 'MutatorSans.designspace')) as f:
    s = f.read()
s = re.sub(r'\s*<instance [^>]*>(?:(?!</instance>).)*(?:yvalue|uservalue)(?:(?!</instance>).)*</instance>', '', s,
           flags=re.S)
s = s.replace('tag="wdth"', 'tag="WDTH"').replace('tag="wght"', 'tag="WGHT"')
with open(os.path.join(dst, 'copy.designspace'), 'w') as f:
    f.write(s)
