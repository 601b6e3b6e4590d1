# Makes the growth benchmark's documents: photo PDFs of 10, 100 and 1,000
# pages (five pictures shared by every page, a paragraph each) and photo-like
# JPEGs of 50 and 100 megapixels, next to first_paint_docs.py's.
#   python3 growth_docs.py OUT_DIR
import os
import sys

from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_paint_docs import photo  # noqa: E402


def photo_pdf(path, pages, pics):
    c = canvas.Canvas(path + ".part", pagesize=A4)
    width, height = A4
    for page in range(pages):
        c.setFont("Helvetica-Bold", 20)
        c.drawString(60, height - 70, f"Field notes, page {page + 1}")
        c.drawImage(pics[page % len(pics)], 60, height - 470, width=width - 120, height=(width - 120) * 0.75)
        text = c.beginText(60, height - 500)
        text.setFont("Helvetica", 11)
        for line in range(20):
            text.textLine(f"Line {line + 1}: the survey of site {page + 1} found the ground dry and the light even.")
        c.drawText(text)
        c.showPage()
    c.save()
    os.replace(path + ".part", path)


def main(out):
    os.makedirs(out, exist_ok=True)
    pics = []
    for i in range(5):
        pic = os.path.join(out, f"pic{i}.jpg")
        if not os.path.exists(pic):
            photo(2000, 1500, 200 + i).save(pic, quality=85)
        pics.append(pic)
    for pages in (10, 100, 1000):
        path = os.path.join(out, f"pages{pages}.pdf")
        if not os.path.exists(path):
            photo_pdf(path, pages, pics)
    for mp, (w, h) in ((50, (8660, 5774)), (100, (12000, 8333))):
        path = os.path.join(out, f"photo{mp}mp.jpg")
        if not os.path.exists(path):
            photo(w, h, mp).save(path + ".part.jpg", quality=90)
            os.replace(path + ".part.jpg", path)


if __name__ == "__main__":
    main(sys.argv[1])
